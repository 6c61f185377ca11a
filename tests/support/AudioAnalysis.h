#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** Small measurements on rendered audio, for tests. */
namespace audio_analysis
{
inline double rms (const float* samples, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    return rms (buffer.getReadPointer (channel, start), count);
}

/** Magnitude of one frequency in the signal (Goertzel), normalised by the length. */
inline double magnitudeAt (const float* samples, int count, double frequency, double sampleRate)
{
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto s0 = samples[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / count;
}

/** The frequency, in whole Hz between low and high, with the largest magnitude. */
inline int peakFrequency (const float* samples, int count, double sampleRate, int low, int high)
{
    int best = low;
    double bestMagnitude = -1.0;
    for (int f = low; f <= high; ++f)
        if (const auto m = magnitudeAt (samples, count, f, sampleRate); m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    return best;
}

/** The first sample at or after `from` whose magnitude exceeds the threshold; -1 for none. */
inline int firstSoundAfter (const float* samples, int count, int from, float threshold = 1.0e-3f)
{
    for (int i = std::max (0, from); i < count; ++i)
        if (std::abs (samples[i]) > threshold)
            return i;
    return -1;
}
} // namespace audio_analysis
