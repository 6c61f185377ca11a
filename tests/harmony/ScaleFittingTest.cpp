/*
 * Tests how ScaleModel::findFittingScales ranks the keys and modes that hold a chord progression's
 * notes. fit places chord i at tick i × 384 and asks for the fitting scales. The result lists
 * keys, then a "------------" separator, then modes. keysOf and modesOf cut the result at that
 * separator.
 */
#include "harmony/ScaleModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Chords = std::vector<std::vector<int>>;

juce::Array<juce::Array<int>> toArrays (const Chords& chords)
{
    juce::Array<juce::Array<int>> result;
    for (const auto& chord : chords)
        result.add (juce::Array<int> (chord.data(), (int)chord.size()));
    return result;
}

// Chord starts are one bar of 384 ticks apart: three chords start at 0, 384 and 768.
juce::StringArray fit (const Chords& chords)
{
    juce::Array<int> starts;
    for (size_t i = 0; i < chords.size(); ++i)
        starts.add ((int)i * 384);
    return ScaleModel().findFittingScales (starts, toArrays (chords));
}

juce::StringArray keysOf (const juce::StringArray& result)
{
    juce::StringArray keys;
    for (const auto& entry : result)
    {
        if (entry == "------------")
            break;
        keys.add (entry);
    }
    return keys;
}

juce::StringArray modesOf (const juce::StringArray& result)
{
    const int separator = result.indexOf ("------------");
    juce::StringArray modes;
    // Without a separator, indexOf gives -1 and the separator >= 0 test leaves the mode list
    // empty.
    for (int i = separator + 1; separator >= 0 && i < result.size(); ++i)
        modes.add (result[i]);
    return modes;
}

// The seven modes of the notes A to G, in the order the result lists them.
const juce::StringArray whiteKeyModes{
    "A Aeolian", "B Locrian", "C Ionian", "D Dorian", "E Phrygian", "F Lydian", "G Mixolydian"
};
} // namespace

TEST (ScaleFitting, MajorTriadListsKeysTonicFirstThenTwentyOneModes)
{
    const auto result = fit ({ { 60, 64, 67 } });
    // C Major leads because the chord's tonic moves its key to the front. The rest follow in name
    // order.
    EXPECT_EQ (keysOf (result), juce::StringArray ({ "C Major", "A Minor", "D Minor", "E Harmonic Minor", "E Minor",
                                                     "F Harmonic Minor", "F Major", "G Major" }));
    const auto modes = modesOf (result);
    ASSERT_EQ (modes.size(), 21);
    EXPECT_EQ (modes[0], "A Aeolian");
    EXPECT_EQ (modes[1], "A Dorian");
    EXPECT_EQ (modes[2], "A Phrygian");
    EXPECT_EQ (modes[3], "A# Lydian");
    EXPECT_EQ (modes[4], "B Locrian");
    EXPECT_EQ (modes[18], "G Dorian");
    EXPECT_EQ (modes[19], "G Ionian");
    EXPECT_EQ (modes[20], "G Mixolydian");
}

TEST (ScaleFitting, TonicOfFirstOrLastChordMovesToTheFront)
{
    struct Case
    {
        const char* name;
        Chords chords;
        juce::StringArray keys;
    };
    // With Am F C G, only A Minor and C Major hold all the notes. The first chord's tonic, A, puts
    // A Minor first. In "C Dm" the closing D minor puts D Minor ahead of C Major.
    const Case cases[] = {
        { "Am F C G", { { 57, 60, 64 }, { 53, 57, 60 }, { 60, 64, 67 }, { 55, 59, 62 } }, { "A Minor", "C Major" } },
        { "C Am",
          { { 60, 64, 67 }, { 57, 60, 64 } },
          { "C Major", "A Minor", "D Minor", "E Harmonic Minor", "E Minor", "F Major", "G Major" } },
        { "C Dm", { { 60, 64, 67 }, { 62, 65, 69 } }, { "D Minor", "C Major", "A Minor", "F Major" } },
        { "Cmaj7 moves C Major, not A Minor",
          { { 60, 64, 67, 71 } },
          { "C Major", "A Minor", "E Harmonic Minor", "E Minor", "G Major" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (keysOf (fit (c.chords)), c.keys) << c.name;

    // Am F C G uses only the notes A to G, so exactly the seven white-key modes fit.
    EXPECT_EQ (modesOf (fit (cases[0].chords)), whiteKeyModes);
}

TEST (ScaleFitting, TooFewPitchClassesOrChordsBeyondTheListGiveNothing)
{
    // C, G and C again are only two pitch classes, which gives no result. No chords gives none
    // either.
    EXPECT_TRUE (fit ({ { 60, 67, 72 } }).isEmpty());
    EXPECT_TRUE (fit ({}).isEmpty());
    // Three chord starts but only one chord: the others count as empty.
    const auto result = ScaleModel().findFittingScales ({ 0, 384, 768 }, toArrays ({ { 57, 60, 64 } }));
    // The single A minor chord still decides, and A Minor comes first.
    EXPECT_EQ (keysOf (result).getReference (0), "A Minor");
}

TEST (ScaleFitting, OutlinesAreTriedWhenAllNotesFitNoKey)
{
    // C, C#, D together fit no key and have no known shape, so the outlines of A minor and
    // F major (A, E and F, C) decide alone; the closing F major moves its key to the front.
    const auto keys = keysOf (fit ({ { 60, 61, 62 }, { 57, 60, 64 }, { 53, 57, 60 } }));
    EXPECT_EQ (keys, juce::StringArray ({ "F Major", "A Harmonic Minor", "A Minor", "C Major", "D Minor" }));
}
