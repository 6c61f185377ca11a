#pragma once

#include <juce_events/juce_events.h>

/** One controller or pitch-bend event of a MIDI file loaded into the converter: the controller
    number (64 the sustain pedal, pitchBend for the pitch wheel), its value and its tick. */
class MidiConverterCcAndPitchModel : public juce::ActionBroadcaster
{
public:
    static constexpr int sustainPedal = 64;
    static constexpr int pitchBend = 200;

    MidiConverterCcAndPitchModel (int controllerNumber, int controllerValue, int tick)
        : controller (controllerNumber),
          value (controllerValue),
          positionTicks (tick),
          maxValue (controllerNumber == pitchBend ? 16383 : 127)
    {
    }

    int getController() const noexcept { return controller; }
    int getValue() const noexcept { return value; }
    int getPositionTicks() const noexcept { return positionTicks; }
    void setPositionTicks (int tick) noexcept { positionTicks = tick; }
    int getMaxValue() const noexcept { return maxValue; }
    /** ARGB: blue for the sustain pedal, pink for pitch bend, grey for any other controller. */
    juce::uint32 getColour() const noexcept
    {
        return controller == sustainPedal ? 0xff0094ffu : controller == pitchBend ? 0xffff3daeu : 0xff777777u;
    }
    bool isPedalDown() const noexcept { return value >= 64; }

private:
    int controller;
    int value;
    int positionTicks;
    int maxValue;

    JUCE_DECLARE_NON_COPYABLE (MidiConverterCcAndPitchModel)
};
