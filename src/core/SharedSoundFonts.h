#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

struct _fluid_synth_t;

/**
    The SoundFonts loaded in this process, one for each file (its full path, size and time of
    last change). The first source that asks for one loads it and decodes its samples; the others
    find it loaded. Every holder keeps it: it is released with the last one.

    FluidSynth cannot share one loaded SoundFont between synthesisers that render on different
    threads: starting a voice counts the users of its sample without a lock. So a source keeps a
    synthesiser of its own with the SoundFont's presets (loadInto), whose samples come from
    FluidSynth's process-wide sample cache: while the shared SoundFont is held, that cache holds
    its decoded samples, and a source's own load reads the presets and decodes nothing.

    FluidSynth decodes the samples of a compressed SoundFont one at a time, under a lock of its
    own, in an OpenMP region: loads here run with a team of one thread, so that no thread team
    is started (and left spinning) for work that runs in turn anyway.

    Loads that nobody waits for run on the process's loading thread (queueLoad), one after the
    other. That thread belongs to the process, not to the instance that asked: taking an instance
    down never waits for it. It is joined when this code is unloaded (with the module, or at the
    process's exit), so that no load runs on into code that is gone.

    Threads: any but the audio thread. A load runs on the thread that asks first; another that
    asks for the same file meanwhile waits for it.
*/
class SharedSoundFonts
{
public:
    class SoundFont;
    using Holder = std::shared_ptr<const SoundFont>;

    /** The SoundFont of the file at this full path, loaded on the calling thread when the
        process holds none of it. Null when it cannot be loaded, with the reason in error. */
    static Holder hold (const juce::String& path, juce::String* error = nullptr);

    /** The SoundFont of this file when the process holds it loaded; null otherwise, also while
        another thread is loading it (this never waits). */
    static Holder findLoaded (const juce::String& path);

    /** SoundFonts held loaded in this process. */
    static int getNumHeld();

    /** fluid_synth_sfload of the file into the synthesiser (presets reset), with a team of one
        OpenMP thread; FluidSynth's result (the SoundFont's id, or FLUID_FAILED). */
    static int loadInto (_fluid_synth_t* synth, const juce::String& path);

    /** The text of a failed load of this file. */
    static juce::String describeLoadFailure (const juce::String& path);

    /** Whether the path names a file that is there; otherwise the text that says it is not. */
    static bool isPresentFile (const juce::String& path, juce::String* error);

    /** Runs the load on the process's loading thread, after those queued before it, and returns
        at once. The thread is started when there is work and ends when there is none. A load
        must not refer to anything that may go before it has run, other than through what it
        owns. Loads still queued when this code is unloaded are dropped without running. */
    static void queueLoad (std::function<void()> load);

    /** Waits until no queued load is left or running (tests, benchmarks). */
    static void waitForQueuedLoads();
};
