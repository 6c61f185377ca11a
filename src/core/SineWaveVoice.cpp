/*
 * Generates one sine voice. startNote sets its pitch and level, stopNote either starts a decaying
 * release or stops it at once, and renderNextBlock adds the sine to every channel. The voice
 * sounds while angleDelta is nonzero, so the sample rate must be set before startNote.
 */
#include "core/SineWaveVoice.h"

#include <cmath>

void SineWaveVoice::startNote (int midiChannel, int midiNoteNumber, float velocity, juce::uint32 startOrder) noexcept
{
    channel = midiChannel;
    note = midiNoteNumber;
    order = startOrder;
    currentAngle = 0.0;
    level = velocity * 0.15;
    tailOff = 0.0;

    // Equal temperament around note 69 at 440 Hz: note 81 gives 880 Hz, note 57 gives 220 Hz.
    const auto frequency = 440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0);
    angleDelta = sampleRate > 0.0 ? frequency / sampleRate * juce::MathConstants<double>::twoPi : 0.0;
}

void SineWaveVoice::stopNote (bool allowTailOff) noexcept
{
    if (allowTailOff)
    {
        // A release already running keeps going.
        if (tailOff == 0.0)
            tailOff = 1.0;
        return;
    }

    angleDelta = 0.0;
    tailOff = 0.0;
}

void SineWaveVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept
{
    if (angleDelta == 0.0)
        return;

    const auto channels = outputBuffer.getNumChannels();
    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        auto amplitude = level;
        if (tailOff > 0.0)
        {
            amplitude *= tailOff;
            // The release shrinks by 1% per sample, so from 1.0 it drops to 0.005 or below after
            // about 528 samples.
            tailOff *= 0.99;
        }

        const auto sample = static_cast<float> (std::sin (currentAngle) * amplitude);
        for (int c = 0; c < channels; ++c)
            outputBuffer.addSample (c, i, sample);
        currentAngle += angleDelta;

        // Clearing angleDelta marks the voice inactive, so later blocks skip it and it is free for
        // reuse.
        if (tailOff > 0.0 && tailOff <= 0.005)
        {
            angleDelta = 0.0;
            tailOff = 0.0;
            break;
        }
    }
}
