#pragma once

#include "core/SineWaveVoice.h"
#include "core/SoundfontAudioSource.h"
#include "generation/PreviewSound.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

/** The preview sound: renders the clock's MIDI into the block's audio, through nothing
    (sound off), twelve sine voices, or a SoundFont; then a second-order high-pass and the
    gain.

    The clock queues each message with its sample position inside the block on the audio
    thread, then renders the block; both run on the audio thread, so the queue is a plain
    pre-sized buffer and every message reaches the synthesiser at its own sample.

    Threads: the sound type, name, gains and high-pass are set on the message or the
    generation thread (serialised by a lock the audio thread never takes) and reach the
    audio thread through atomics; the audio thread computes the filter coefficients itself
    when they change and handles the sine voices alone, without allocating, freeing or
    locking. SoundFonts load off the audio thread (SoundfontAudioSource). "synthChange" is
    sent whenever the sound changes.

    When the audio thread leaves a sound (another sound, or none), it silences the one it
    leaves: the note-offs that come meanwhile go elsewhere, so a note of it must not sound
    again when it comes back.
*/
class SynthAudioSource : public juce::AudioSource, public juce::ActionBroadcaster, public PreviewSound
{
public:
    enum SoundType
    {
        soundOff = 0,
        sineSound = 2,
        soundFontSound = 3
    };

    static constexpr int numSineVoices = 12;
    /** Bytes of MIDI queued for one block at most; messages beyond are dropped. */
    static constexpr int queueCapacityBytes = 64 * 1024;
    static constexpr const char* defaultSoundName = "Grand Piano";

    /** Looks for SoundFonts in <documents>/Brightmoss/Corvalis/data/sounds, first in the
        documents folder shared by all users, then in the user's own. */
    SynthAudioSource();

    /** The same with other sound folders (the all-users one is searched first for a name). */
    SynthAudioSource (const juce::File& userSoundsFolder, const juce::File& commonSoundsFolder);
    ~SynthAudioSource() override;

    /** 0 sound off, 2 sine, 3 (or 1) SoundFont: the SoundFont for the current name, or the
        sine when there is none. Other values change nothing. */
    void setSoundType (int type);
    /** As setSoundType (soundFontSound), but the SoundFont loads on a background thread, so
        that an instance is made without waiting for it: the preview stays silent until it has
        loaded; when it fails to load, the sine voice stands in (as with setSoundType). */
    void selectSoundFontInBackground();
    /** As selectSoundFontInBackground, but nothing is loaded before the next rescanSoundNames: the
        sine voice stands in until then. For sound files that are about to be replaced. */
    void selectSoundFontAfterRescan();

    int getSoundType() const noexcept { return soundType.load (std::memory_order_relaxed); }
    bool isMuted() const noexcept { return muted.load (std::memory_order_relaxed); }

    /** Stores the name and sets the sound gain to 1; with the SoundFont sound selected (or
        asked for and stood in for by the sine), loads the SoundFont of that name. */
    void setSoundName (const juce::String& name) override;
    juce::String getSoundName() const;

    /** The names of the SoundFonts found (cached; a fresh scan when the cache is empty). */
    juce::StringArray getSoundNames() const;

    /** Scans the sound folders again, e.g. after the factory content was installed; when the
        SoundFont sound was asked for but none was found before, it is looked up again (and
        loaded on this thread, or in the background as selectSoundFontInBackground does). */
    void rescanSoundNames (bool loadInBackground = false);

    /** Looks up the SoundFont for the current name (else "Grand Piano") and selects it.
        False when none was found or it failed to load: the sine sound is selected then. */
    bool findPreviewSoundFont();
    void useSineSound();
    void switchSoundOff();

    /** Why the last SoundFont failed to load; empty after a successful one. */
    juce::String getLastError() const;

    /** The applied gain is outputGain × soundGain (and the SoundFont's own gain file). */
    void setOutputGain (float gain) override;
    void setSoundGain (float gain) override;
    float getOutputGain() const noexcept override { return outputGain.load (std::memory_order_relaxed); }
    float getSoundGain() const noexcept { return soundGain.load (std::memory_order_relaxed); }
    void updateGainTarget() override;
    float getGainTarget() const noexcept { return gainTarget.load (std::memory_order_relaxed); }

    /** Cut-off in Hz and Q. The filter runs only above 20 Hz. */
    void setHighPass (double frequency, double q) override;
    double getHighPassFrequency() const noexcept { return highPassFrequency.load (std::memory_order_relaxed); }
    double getHighPassQ() const noexcept { return highPassQ.load (std::memory_order_relaxed); }

    /** Host's message thread, while no block is rendered. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;

    /** Audio thread: renders the queued messages into the info's range. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** Audio thread: queue a message for the block being built, at its sample inside the block.
        Messages beyond the queue's capacity are dropped rather than allocated for. */
    void addMessageToQueue (const juce::MidiMessage& message, int samplePosition);

    /** Audio thread: render the queued messages into buffer[startSample, startSample + numSamples). */
    void renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    SoundfontAudioSource& getSoundfontAudioSource() noexcept { return soundFontSource; }

    /** The gain file of a SoundFont: beside it, its name with ".sf2"/".sf3" replaced by "gain.txt". */
    static juce::File gainFileFor (const juce::File& soundFont);

    /** The file's leading decimal number; the default when the file is missing, empty or
        does not start with a number. */
    static double readGainFile (const juce::File& file, double defaultValue);

    /** The same for the text of a gain file: line breaks removed, trimmed, its leading number. */
    static double parseGainText (const juce::String& text, double defaultValue);
    /** The same for the bytes of a gain file (only the first maxGainFileBytes count). */
    static double parseGainText (const void* data, size_t size, double defaultValue);
    static constexpr int maxGainFileBytes = 4096;

    /** Names of the *.sf2 and *.sf3 files in the folders (recursively), without extension and
        without a trailing "_", each once, sorted. */
    static juce::StringArray scanSoundNames (const juce::File& firstFolder, const juce::File& secondFolder);

private:
    bool findPreviewSoundFontLocked (bool inBackground = false);
    void setLastError (const juce::String& error);
    void useSineSoundLocked();
    juce::File findSoundFontFile (const juce::String& name) const;
    void handleSineEvent (const juce::uint8* data, int size) noexcept;
    void startSineNote (int channel, int note, float velocity) noexcept;
    void stopSineNotes (int channel, int note, bool allowTailOff) noexcept;
    void renderSine (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void updateFilter() noexcept;
    void applyFilter (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    const juce::File userSoundsFolder;
    const juce::File commonSoundsFolder;

    // Control side, guarded by controlLock.
    juce::CriticalSection controlLock;
    juce::StringArray soundNames;
    juce::String soundName{ defaultSoundName };
    bool wantsSoundFont = false;
    // The reason of the last failed load; its own lock, as a background load sets it too.
    juce::CriticalSection errorLock;
    juce::String lastError;

    // Hand-over to the audio thread.
    std::atomic<int> soundType{ soundOff };
    std::atomic<bool> muted{ true };
    std::atomic<bool> sineNotesToStop{ false };
    std::atomic<float> outputGain{ 1.0f };
    std::atomic<float> soundGain{ 1.0f };
    std::atomic<float> gainTarget{ 1.0f };
    std::atomic<double> highPassFrequency{ 71.0 };
    std::atomic<double> highPassQ{ 0.42 };

    // Audio thread (and prepareToPlay while no block is rendered).
    juce::MidiBuffer queue;
    std::array<SineWaveVoice, numSineVoices> sineVoices;
    juce::uint32 sineNotesStarted = 0;
    int renderedSound = soundOff; // what the last block sounded through
    SoundfontAudioSource soundFontSource;
    double sampleRate = 0.0;
    double filterFrequency = 0.0, filterQ = 0.0, filterSampleRate = 0.0;
    bool filterActive = false;
    std::array<float, 5> coefficients{}; // b0, b1, b2, a1, a2, normalised
    std::array<std::array<float, 2>, 2> filterState{};

    JUCE_DECLARE_NON_COPYABLE (SynthAudioSource)
};
