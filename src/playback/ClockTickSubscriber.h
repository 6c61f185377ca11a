#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Receives the ticks of the processor clock (96 per quarter note) on the audio thread.

    onClockTick returns the messages to send at this tick. The array belongs to the
    subscriber and stays valid until its next call; subscribers keep it pre-sized so
    that the audio thread never allocates. Subscribers are owned elsewhere and are
    never deleted through this interface.
*/
class ClockTickSubscriber
{
public:
    virtual const juce::Array<juce::MidiMessage>& onClockTick (juce::int64 tick, juce::int64 runningTickCount, bool isPlaying,
                                                               juce::MidiBuffer& output, double sampleOffset, int unused) = 0;

    /** The tick went backwards: restart. */
    virtual void reset() = 0;

protected:
    ~ClockTickSubscriber() = default;
};
