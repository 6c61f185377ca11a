/*
 * Checks that getTimeSignature reads a file's metre from a MIDI file built in memory, and gives
 * 4/4 when there is no time signature or its numerator or denominator cannot be used. Each case
 * becomes one MidiMessageSequence per track, added to a fresh MidiFile, and the two outputs are
 * compared.
 */
#include "harmony/TimeSignature.h"

#include <gtest/gtest.h>

namespace
{
// The exponent is the denominator's power of two: 3 gives 8, so timeSignature (6, 3, 0) is 6/8.
juce::MidiMessage timeSignature (int numerator, int exponent, double time)
{
    // Meta event 0x58: numerator, denominator as a power of two, clocks per click, 32nds per quarter.
    const juce::uint8 bytes[] = { 0xff, 0x58, 4, (juce::uint8)numerator, (juce::uint8)exponent, 24, 8 };
    return juce::MidiMessage (bytes, (int)sizeof (bytes), time);
}
} // namespace

TEST (TimeSignature, FirstEventOverAllTracksAndUnusableMetresAsFourFour)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<juce::MidiMessage>> tracks;
        int numerator, denominator;
    };
    // The third case expects 7/8: the event at time 0 in the second track wins over the 3/4 at 384
    // in the first.
    const Case cases[] = {
        { "none", { { juce::MidiMessage::noteOn (1, 60, 1.0f) } }, 4, 4 },
        { "6/8", { { timeSignature (6, 3, 0) } }, 6, 8 },
        { "earliest of the later track", { { timeSignature (3, 2, 384) }, { timeSignature (7, 3, 0) } }, 7, 8 },
        { "numerator 0", { { timeSignature (0, 2, 0) } }, 4, 4 },
        { "absurd denominator", { { timeSignature (4, 40, 0) } }, 4, 4 },
    };
    for (const auto& c : cases)
    {
        juce::MidiFile file;
        for (const auto& events : c.tracks)
        {
            juce::MidiMessageSequence track;
            for (const auto& e : events)
                track.addEvent (e);
            file.addTrack (track);
        }
        // Starting at zero, a call that left them untouched fails every case.
        int numerator = 0, denominator = 0;
        getTimeSignature (file, numerator, denominator);
        EXPECT_EQ (numerator, c.numerator) << c.name;
        EXPECT_EQ (denominator, c.denominator) << c.name;
    }
}
