#pragma once

#include <juce_core/juce_core.h>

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
};
