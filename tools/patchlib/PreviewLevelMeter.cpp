#include "PreviewLevelMeter.h"

#include "core/SynthAudioSource.h"

#include <cmath>

namespace
{
constexpr int ticksPerQuarter = 96;
/** What the generator gives every patch it hands to the preview (a "wkq_" sound: 2 Hz). */
constexpr double highPassFrequency = 71.0, highPassQ = 0.42, lowHighPassFrequency = 2.0;
} // namespace

PreviewLevelMeter::PreviewLevelMeter (const juce::File& soundsFolder)
    : source (std::make_unique<SynthAudioSource> (soundsFolder, soundsFolder))
{
    source->setSoundName (SynthAudioSource::defaultSoundName);
    source->setSoundType (SynthAudioSource::soundFontSound);
    ready = source->getSoundType() == SynthAudioSource::soundFontSound;
    source->prepareToPlay (blockSize, sampleRate);
}

PreviewLevelMeter::~PreviewLevelMeter()
{
    source->releaseResources();
}

double PreviewLevelMeter::measure (const juce::MidiFile& part, int loopTicks, const juce::String& soundName, float gain,
                                   double bpm)
{
    if (! ready || loopTicks <= 0 || ! (bpm > 0.0))
        return silence;

    // As the generator hands a patch to the preview: the sound, its high-pass, then its gain.
    source->setSoundName (soundName);
    source->setHighPass (soundName.toLowerCase().contains ("wkq_") ? lowHighPassFrequency : highPassFrequency, highPassQ);
    source->setSoundGain (gain);
    // A fresh start: whatever the last part left sounding ends, and the filter forgets it.
    source->prepareToPlay (blockSize, sampleRate);
    source->getSoundfontAudioSource().silence();

    // Every note event of the part, twice: the second pass one loop later.
    juce::MidiMessageSequence events;
    for (int t = 0; t < part.getNumTracks(); ++t)
        for (const auto* holder : *part.getTrack (t))
        {
            const auto& m = holder->message;
            if (! (m.isNoteOn() || m.isNoteOff()) || m.getTimeStamp() >= loopTicks)
                continue;
            events.addEvent (m);
            events.addEvent (m, (double)loopTicks);
        }
    // A loop's notes end at its end, as the looping player ends them.
    for (int pass = 1; pass <= 2; ++pass)
        for (int note = 0; note < 128; ++note)
            events.addEvent (juce::MidiMessage::noteOff (1, note), (double)(pass * loopTicks) - 0.5);
    events.sort();

    const double samplesPerTick = sampleRate * 60.0 / bpm / ticksPerQuarter;
    const auto loopSamples = (juce::int64)std::llround (loopTicks * samplesPerTick);
    const auto totalSamples = 2 * loopSamples;

    juce::AudioBuffer<float> buffer (2, blockSize);
    double sum = 0.0;
    juce::int64 counted = 0;
    int next = 0;
    for (juce::int64 start = 0; start < totalSamples; start += blockSize)
    {
        const int length = (int)juce::jmin ((juce::int64)blockSize, totalSamples - start);
        for (; next < events.getNumEvents(); ++next)
        {
            const auto& m = events.getEventPointer (next)->message;
            const auto at = (juce::int64)std::llround (m.getTimeStamp() * samplesPerTick);
            if (at >= start + length)
                break;
            source->addMessageToQueue (m, (int)(at - start));
        }
        source->renderBlock (buffer, 0, length);
        if (start + length <= loopSamples)
            continue;
        const int from = (int)juce::jmax ((juce::int64)0, loopSamples - start);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* data = buffer.getReadPointer (channel);
            for (int i = from; i < length; ++i)
                sum += (double)data[i] * (double)data[i];
        }
        counted += 2 * (length - from);
    }
    const double rms = counted > 0 ? std::sqrt (sum / (double)counted) : 0.0;
    return rms > 0.0 ? juce::jmax (silence, 20.0 * std::log10 (rms)) : silence;
}
