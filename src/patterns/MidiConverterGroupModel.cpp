/*
 * Each setter stores its value and broadcasts its message only on a change, so listeners never get
 * a repeat; reset always broadcasts, even when all three values already hold their defaults.
 */
#include "patterns/MidiConverterGroupModel.h"

MidiConverterGroupModel::MidiConverterGroupModel (int index)
    : groupIndex (index)
{
}

void MidiConverterGroupModel::setOctave (int value)
{
    if (octave == value)
        return;
    octave = value;
    sendActionMessage ("mcgmSetOctave");
}

void MidiConverterGroupModel::setInputMode (int value)
{
    if (inputMode == value)
        return;
    inputMode = value;
    sendActionMessage ("mcgmSetInputMode");
}

void MidiConverterGroupModel::setRunMode (int value)
{
    if (runMode == value)
        return;
    runMode = value;
    sendActionMessage ("mcgmSetRunMode");
}

void MidiConverterGroupModel::reset()
{
    // The same defaults the field initialisers give.
    octave = 0;
    inputMode = 1;
    runMode = 0;
    sendActionMessage ("mcgmReset");
}
