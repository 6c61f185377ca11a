#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One voice of the sine preview: a plain sine at the note's pitch, level 0.15 × velocity, with
    a short exponential release. Plain data: starting, stopping and rendering a voice neither
    allocate, free nor lock, so the audio thread handles the voices itself. */
class SineWaveVoice
{
public:
    void setSampleRate (double rate) noexcept { sampleRate = rate; }

    /** Starts the note (velocity 0..1) on the MIDI channel; order tells older voices from newer. */
    void startNote (int midiChannel, int midiNoteNumber, float velocity, juce::uint32 order) noexcept;
    /** With tail-off the note fades out (a release already running continues); without, it ends
        at once. */
    void stopNote (bool allowTailOff) noexcept;
    /** Adds the voice to every channel of the range. */
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept;

    /** Sounding, in its release or not. */
    bool isActive() const noexcept { return angleDelta != 0.0; }
    /** Sounding and not yet released. */
    bool isHeld() const noexcept { return isActive() && tailOff == 0.0; }
    int getChannel() const noexcept { return channel; }
    int getNote() const noexcept { return note; }
    juce::uint32 getOrder() const noexcept { return order; }

private:
    double sampleRate = 0.0;
    double currentAngle = 0.0;
    double angleDelta = 0.0;
    double level = 0.0;
    double tailOff = 0.0;
    int channel = 0;
    int note = -1;
    juce::uint32 order = 0;
};
