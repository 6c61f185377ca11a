#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>

/**
    Lists the preset files of the presets_new folder (findNewPresetFiles) on a thread of its own
    and hands the list to the message thread, so that no walk of the folder holds the message
    thread up.

    A listing asked for while one runs is made again once that one ends: only a walk that began
    after the latest request answers it, once, with the latest callback. Deleting the listing stops
    its walk at the next folder and drops a list not handed over yet.

    Threads: list and the callbacks belong to the message thread.
*/
class NewPresetsListing : private juce::Thread, private juce::AsyncUpdater
{
public:
    using Listed = std::function<void (const juce::Array<juce::File>& files)>;

    NewPresetsListing();
    ~NewPresetsListing() override;

    /** Starts a listing and returns at once; onListed follows on the message thread with the
        files, in the order of their names. */
    void list (Listed onListed);

private:
    void run() override;
    void handleAsyncUpdate() override;

    // Requests are numbered; guarded by lock (requested is written on the message thread only).
    std::mutex lock;
    juce::uint32 requested = 0, started = 0, listedFor = 0;
    bool walking = false; // the thread is in its loop and takes requests on
    juce::Array<juce::File> listedFiles;
    Listed onListed; // message thread only

    JUCE_DECLARE_NON_COPYABLE (NewPresetsListing)
};
