#include "core/SineWaveVoice.h"

#include <cmath>

bool SineWaveVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SineWaveSound*> (sound) != nullptr;
}

void SineWaveVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    currentAngle = 0.0;
    level = velocity * 0.15;
    tailOff = 0.0;

    const auto frequency = 440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0);
    const auto rate = getSampleRate();
    angleDelta = rate > 0.0 ? frequency / rate * juce::MathConstants<double>::twoPi : 0.0;
}

void SineWaveVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        // A release already running keeps going.
        if (tailOff == 0.0)
            tailOff = 1.0;
        return;
    }

    clearCurrentNote();
    angleDelta = 0.0;
}

void SineWaveVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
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
            tailOff *= 0.99;
        }

        const auto sample = static_cast<float> (std::sin (currentAngle) * amplitude);
        for (int channel = 0; channel < channels; ++channel)
            outputBuffer.addSample (channel, i, sample);
        currentAngle += angleDelta;

        if (tailOff > 0.0 && tailOff <= 0.005)
        {
            clearCurrentNote();
            angleDelta = 0.0;
            break;
        }
    }
}
