#include "harmony/TimeSignature.h"

void getTimeSignature (const juce::MidiFile& file, int& numerator, int& denominator)
{
    numerator = 4;
    denominator = 4;

    const juce::MidiMessage* first = nullptr;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& m = holder->message;
            if (m.isTimeSignatureMetaEvent() && (first == nullptr || m.getTimeStamp() < first->getTimeStamp()))
                first = &m;
        }
    }

    if (first == nullptr)
        return;

    // Meta event 0x58: numerator, then the denominator as a power of two.
    const auto* data = first->getMetaEventData();
    if (first->getMetaEventLength() < 2)
        return;

    const int exponent = data[1];
    if (data[0] == 0 || exponent > 16)
        return; // a bar of no length, or a denominator no int can hold: keep 4/4

    numerator = data[0];
    denominator = 1 << exponent;
}

bool isValidMetre (int numerator, int denominator) noexcept
{
    const bool powerOfTwo = denominator > 0 && (denominator & (denominator - 1)) == 0;
    return numerator >= 1 && numerator <= 32 && powerOfTwo && denominator <= 32;
}
