#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class SynthAudioSource;

/**
    The loudness of a part as the preview plays it: the part's MIDI through the plug-in's own
    preview sound (the SoundFont of the patch's sound name from a sounds folder, else "Grand
    Piano"; the generator's high-pass; the patch's gain), offline at 44.1 kHz.

    The part is played twice in a row, as the preview loops it, and the level is the RMS of both
    channels over the second pass, in dB below full scale: what sounds over from the first pass
    counts, as it does while the preview loops.
*/
class PreviewLevelMeter
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;
    /** The level of a silent part. */
    static constexpr double silence = -200.0;

    /** Looks for SoundFonts in the folder (the factory's "data/sounds"). */
    explicit PreviewLevelMeter (const juce::File& soundsFolder);
    ~PreviewLevelMeter();

    /** Whether the folder holds a SoundFont that loads (else nothing can be measured). */
    bool isReady() const noexcept { return ready; }

    /** RMS in dBFS of the second of two loops of the part (96 ticks a quarter, loopTicks long)
        at bpm, through the sound of that name with the gain. */
    double measure (const juce::MidiFile& part, int loopTicks, const juce::String& soundName, float gain, double bpm);

private:
    std::unique_ptr<SynthAudioSource> source;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (PreviewLevelMeter)
};
