#pragma once

#include <juce_events/juce_events.h>

/**
    One of the converter's six note groups, with the settings the converter screen shows for it
    (octave -2 … 2, input mode 1 … 8 as the pattern modes, run mode 0 normal, -1 stop, -2 forever).
    The pattern text of a group does not use them.

    Messages (only on a change): "mcgmSetOctave", "mcgmSetInputMode", "mcgmSetRunMode"; "mcgmReset"
    always.
*/
class MidiConverterGroupModel : public juce::ActionBroadcaster
{
public:
    explicit MidiConverterGroupModel (int index);

    void setOctave (int value);
    void setInputMode (int value);
    void setRunMode (int value);
    /** Octave 0, input mode 1, run mode 0; always sends "mcgmReset". */
    void reset();

    int getOctave() const noexcept { return octave; }
    int getInputMode() const noexcept { return inputMode; }
    int getRunMode() const noexcept { return runMode; }
    int getGroupIndex() const noexcept { return groupIndex; }

private:
    int octave = 0;
    int inputMode = 1;
    int runMode = 0;
    int groupIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiConverterGroupModel)
};
