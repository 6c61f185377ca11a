#pragma once

#include "core/SharedSoundFonts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

struct _fluid_synth_t;
struct _fluid_hashtable_t;

/** Renders the preview from a SoundFont (.sf2, or .sf3 with compressed samples) with FluidSynth.

    One FluidSynth synthesiser per SoundFont file that loaded, kept for the source's
    lifetime, so that switching back to a sound already used costs nothing. Every message
    goes to FluidSynth's channel index 1, which plays bank 0, program 0. FluidSynth's reverb
    and chorus stay off: it runs them in an OpenMP region that allocates on the audio thread.

    A SoundFont is loaded once in the process (SharedSoundFonts): a source's synthesiser reads
    its presets and plays the samples the process decoded. The first source that asks for a file
    decodes them; while any holds it, the others find it loaded and are ready at once.

    A SoundFont may also load on the process's loading thread (loadSoundFontInBackground), so
    that the thread asking for it goes on at once: nothing sounds until it has loaded. The source
    never waits for such a load to go: a load whose source has gone ends on its own (FluidSynth
    cannot stop one that reads its file) and drops what it made, and one that has not started yet
    is dropped without reading anything.

    Threads: loadSoundFont, setGain, prepareToPlay and releaseResources run off the audio
    thread and are serialised by a mutex the audio thread never takes; a background load
    takes it only to publish what it loaded, never while FluidSynth reads the file. A synthesiser is
    created, loaded and reset entirely off the audio thread and published through one
    atomic slot; the audio thread takes it at the start of its next block without waiting.
    Until then the previous sound keeps playing (or the block stays silent when there was
    none). A synthesiser is only ever touched by one thread at a time: the audio thread
    for the one it renders, the loading thread for all others.
*/
class SoundfontAudioSource : public juce::AudioSource
{
public:
    static constexpr int defaultPolyphony = 256;

    SoundfontAudioSource();
    ~SoundfontAudioSource() override;

    /** Makes the SoundFont at this full path current. Returns true when it is current
        afterwards (also when it already was). On failure the reason goes to error, the
        synthesiser made for it is freed and the previous sound stays current. */
    bool loadSoundFont (const juce::String& path, juce::String* error = nullptr);

    /** Called on the loading thread (on the calling thread for a SoundFont the process holds
        loaded), with the source's lock held, when a background load failed while it was still
        the latest request (the previous sound stays current); never once abandonBackgroundLoads
        has returned. It may only touch atomics and locks of its own, never this source. With
        the reason. */
    using LoadFailure = std::function<void (const juce::String& error)>;

    /** Makes the SoundFont at this full path current like loadSoundFont, but loads it on the
        process's loading thread and returns at once: the path counts as current from now on, the
        audio thread picks the synthesiser up once it has loaded (prepareToPlay waits for it). A
        later load of another path wins over this one, which then drops what it made. One that
        was loaded before, or that the process holds loaded (a load that decodes nothing), is
        made current at once, without a thread. Never waits for an earlier background load. */
    void loadSoundFontInBackground (const juce::String& path, LoadFailure onFailure);

    /** True while a background load runs. */
    bool isLoadingInBackground() const;
    /** Waits until the background loads this source asked for have ended (tests, prepareToPlay). */
    void finishBackgroundLoad();
    /** From now on no background load reaches into this source or reports to its owner: one
        that runs ends on its own and drops what it made. Waits for no load; the owner of a
        failure report calls it before anything the report touches goes. */
    void abandonBackgroundLoads();

    /** Linear gain of the SoundFont sound, 0 to 10 (values outside are clamped). */
    void setGain (float gain);
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }

    /** The path of the SoundFont that is (or is about to be) current; empty for none. */
    juce::String getCurrentPath() const;

    /** Synthesisers kept, one per SoundFont that loaded. */
    int getNumLoadedSoundFonts() const;

    /** Waits for a background load first, so that what the host renders next has the sound. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;

    /** Clears the range and renders it without MIDI. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** Audio thread: writes (not adds) the current synthesiser's output into channels 0 and 1
        of [startSample, startSample + numSamples), applying each event at its own sample
        position. A one-channel buffer gets the mono sum. Events before the range apply at its
        start, events after it at its end. Without a current synthesiser nothing is written
        and the events are dropped. */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& events, int startSample, int numSamples);

    /** Audio thread: every voice of the current synthesiser ends at once, so that nothing of
        it sounds when it renders again. */
    void silence() noexcept;

private:
    struct Synth;
    struct LoadLink;

    /** On the loading thread: loads the SoundFont unless the request is no longer wanted, and
        hands the result to the source when it is still there. Owns nothing of the source's. */
    static void runBackgroundLoad (LoadLink& link, const juce::String& path, juce::uint32 request, int voices,
                                   const LoadFailure& onFailure);
    bool isLatestRequest (juce::uint32 request) const;
    /** Makes what a background load made current when it is still the latest request; `made`
        stays with the caller otherwise. */
    void finishBackgroundRequest (const juce::String& path, juce::uint32 request, std::unique_ptr<Synth>& made,
                                  const juce::String& error, const LoadFailure& onFailure);
    /** A synthesiser with the SoundFont at path (held by held, or by a hold made here), or null
        with the reason. Takes no lock of the source's. */
    static std::unique_ptr<Synth> makeSynth (const juce::String& path, int voices, SharedSoundFonts::Holder held,
                                             juce::String& error);
    /** With the lock held: the new synthesiser takes the sample rate and joins the table (one
        already there for the path wins); returns the one in the table. */
    Synth* adopt (const juce::String& path, std::unique_ptr<Synth> made);
    /** With the lock held: publishes the synthesiser (made fresh or not) for the audio thread. */
    void makeCurrent (Synth& target, bool fresh);
    void pickUpPendingSynth() noexcept;
    void settleHandOver();
    void renderRange (Synth& synth, juce::AudioBuffer<float>& buffer, int start, int length) noexcept;
    static void handleMidiEvent (Synth& synth, const juce::uint8* data, int size) noexcept;

    // Loading side, guarded by loaderLock.
    mutable std::mutex loaderLock;
    std::map<juce::String, std::unique_ptr<Synth>> synthsByPath;
    juce::String currentPath;
    Synth* heldByAudio = nullptr; // what the audio thread renders, as far as the loader knows
    Synth* published = nullptr;   // what the loader last put into `pending`
    double sampleRate = -1.0;
    int polyphony = defaultPolyphony;
    juce::uint32 latestRequest = 0;
    juce::String backgroundPath; // the path a background load is reading, empty for none
    juce::String pathBeforeLoad; // what was current when it started

    // Shared with the background loads this source asked for, which may outlive it.
    const std::shared_ptr<LoadLink> link;

    // Hand-over.
    std::atomic<Synth*> pending{ nullptr };
    std::atomic<float> gain{ 1.0f };

    // Audio thread only.
    Synth* current = nullptr;
    juce::AudioBuffer<float> scratch; // the right channel when the buffer has only one

    JUCE_DECLARE_NON_COPYABLE (SoundfontAudioSource)
};
