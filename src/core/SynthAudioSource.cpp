#include "core/SynthAudioSource.h"

namespace
{
constexpr int queueCapacityBytes = 64 * 1024;
}

SynthAudioSource::SynthAudioSource()
{
    queue.ensureSize (queueCapacityBytes);
}

SynthAudioSource::~SynthAudioSource() = default;

void SynthAudioSource::prepareToPlay (int, double)
{
    queue.clear();
}

void SynthAudioSource::releaseResources() {}

void SynthAudioSource::addMessageToQueue (const juce::MidiMessage& message, int samplePosition)
{
    queue.addEvent (message, samplePosition);
}

void SynthAudioSource::renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    buffer.clear (startSample, numSamples);
    queue.clear();
}
