#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The preview sound: renders the clock's MIDI into the block's audio.

    The clock queues each message with its sample position inside the block on the
    audio thread, then renders the block; both run on the audio thread, so the queue
    is a plain pre-sized buffer.
*/
class SynthAudioSource
{
public:
    SynthAudioSource();
    ~SynthAudioSource();

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate);
    void releaseResources();

    /** Audio thread: queue a message for the block being built. */
    void addMessageToQueue (const juce::MidiMessage& message, int samplePosition);

    /** Audio thread: render the queued messages into buffer[startSample, startSample + numSamples). */
    void renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

private:
    juce::MidiBuffer queue;

    JUCE_DECLARE_NON_COPYABLE (SynthAudioSource)
};
