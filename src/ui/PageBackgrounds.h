#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

/**
    The generator pages' embedded backgrounds (choose chords 0, edit chords 1, patches 2),
    decoded once for the process and shared by every open editor: the first holder makes them,
    the last one releases them.

    A new editor asks for its shown page's background (request) as it starts building, and a
    worker of the holder decodes it meanwhile. A paint takes the decoded background when the
    worker has handed it over, else decodes it on the painting thread as it would without the
    worker: nothing ever waits for the worker but the destructor, which joins it.

    Threads: any but the audio thread. The decoded images are handed over under a lock that is
    only held to take or set one of them.
*/
class PageBackgrounds
{
public:
    using Holder = std::shared_ptr<PageBackgrounds>;
    static constexpr int numPages = 3;

    /** The process's backgrounds, made when no editor holds them. */
    static Holder hold();

    PageBackgrounds();
    ~PageBackgrounds();

    /** Starts decoding the background of a page index on the worker unless it is decoded or on
        its way already. Returns at once. */
    void request (int pageIndex);

    /** The background of a page index: the decoded one when it is there, else decoded now on the
        calling thread and kept. Never waits for the worker. Invalid when nothing is embedded. */
    juce::Image get (int pageIndex);

    /** The background of a page index when it is decoded and kept; invalid otherwise. */
    juce::Image findDecoded (int pageIndex);

    /** The name of the embedded background of a page index ("bgCorvalisChoose_png", …). */
    static const char* getResourceName (int pageIndex) noexcept;

    /** The embedded background of a page index, decoded afresh; invalid when missing. */
    static juce::Image decode (int pageIndex);

    /** A PNG decoded as the framework's decoder does (an opaque one straight into the image's
        rows); invalid when it is faulty. */
    static juce::Image decodePng (const void* data, size_t size);

private:
    static size_t slotOf (int pageIndex) noexcept;
    void decodeRequested();

    std::mutex lock;
    std::condition_variable wake;
    std::array<juce::Image, numPages> decoded;
    std::array<bool, numPages> requested{};
    std::deque<size_t> pending;
    bool quitting = false, workerStarted = false;
    std::thread worker; // started with the first request

    JUCE_DECLARE_NON_COPYABLE (PageBackgrounds)
};
