/*
 * Tests the fixed tables that the progression generator draws from. These are rhythm masks per
 * table and chord count, trance degree patterns, and three vellicor degree lists. A mask is a
 * string of eighth notes where '0' starts a chord and '-' holds it, and spaces are ignored.
 * compact strips those spaces and startsIn counts the chord starts.
 */
#include "harmony/GeneratorChordLists.h"
#include "harmony/GeneratorRhythmTables.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
juce::String compact (const juce::String& mask)
{
    return mask.removeCharacters (" ");
}

int startsIn (const juce::String& mask)
{
    // The number of '0' characters is the number of chord starts: a compact mask "0---0---" has
    // length 8 and 2 starts.
    return compact (mask).length() - compact (mask).removeCharacters ("0").length();
}
} // namespace

TEST (GeneratorTables, EveryMaskHasItsChordCountAndLength)
{
    struct Case
    {
        RhythmTable table;
        int maxChords;
        int eighths;
    };
    // Each case gives a table, the largest chord count it holds masks for, and the mask length in
    // eighths: 8 for one bar, 16 for two bars, 64 for eight bars.
    for (const auto& c : { Case{ RhythmTable::oneBar, 6, 8 }, Case{ RhythmTable::twoBarsStraight, 12, 16 },
                           Case{ RhythmTable::twoBarsLoose, 12, 16 }, Case{ RhythmTable::eightBarsStraight, 8, 64 } })
    {
        EXPECT_TRUE (rhythmMasks (c.table, 0).isEmpty());
        // Zero chords and one more than the largest count give no masks.
        EXPECT_TRUE (rhythmMasks (c.table, c.maxChords + 1).isEmpty());
        for (int chords = 1; chords <= c.maxChords; ++chords)
        {
            ASSERT_FALSE (rhythmMasks (c.table, chords).isEmpty()) << chords;
            for (const auto& mask : rhythmMasks (c.table, chords))
            {
                EXPECT_EQ (compact (mask).length(), c.eighths) << mask;
                EXPECT_EQ (startsIn (mask), chords) << mask;
                // Apart from the count, every mask holds only '0' and '-' and starts a chord on
                // its first eighth.
                EXPECT_EQ (compact (mask).removeCharacters ("0-"), "") << mask;
                EXPECT_EQ (compact (mask)[0], '0') << mask;
            }
        }
    }
}

TEST (GeneratorTables, EightBarMasksStartChordsOnTheListedBars)
{
    // For each chord count from 1 to 8, the list holds the expected masks in table order, each
    // given as the 1-based bars on which it starts chords.
    const std::vector<std::vector<std::vector<int>>> bars{
        { { 1 } },
        { { 1, 5 } },
        { { 1, 5, 7 } },
        { { 1, 3, 5, 7 } },
        { { 1, 3, 5, 7, 8 } },
        { { 1, 3, 4, 5, 7, 8 }, { 1, 3, 5, 6, 7, 8 } },
        { { 1, 3, 4, 5, 6, 7, 8 }, { 1, 2, 3, 5, 6, 7, 8 }, { 1, 2, 3, 4, 5, 7, 8 } },
        { { 1, 2, 3, 4, 5, 6, 7, 8 } }
    };
    for (int chords = 1; chords <= 8; ++chords)
    {
        const auto& masks = rhythmMasks (RhythmTable::eightBarsStraight, chords);
        const auto& expected = bars[(size_t)chords - 1];
        ASSERT_EQ ((size_t)masks.size(), expected.size());
        for (size_t m = 0; m < expected.size(); ++m)
        {
            std::vector<int> found;
            const auto mask = compact (masks[(int)m]);
            for (int i = 0; i < mask.length(); ++i)
                if (mask[i] == '0')
                {
                    EXPECT_EQ (i % 8, 0) << "a chord off the bar's first eighth";
                    // An eighth index of 32 lies in bar 32 / 8 + 1 = 5.
                    found.push_back (i / 8 + 1);
                }
            EXPECT_EQ (found, expected[m]);
        }
    }
}

TEST (GeneratorTables, TrancePatterns)
{
    const auto& patterns = tranceDegreePatterns();
    // Besides spot checks of three entries, every one of the 43 patterns holds 4 or 8 degree
    // steps.
    ASSERT_EQ (patterns.size(), 43u);
    EXPECT_EQ (patterns[0], (std::vector<int>{ 0, -1, -4, -3 }));
    EXPECT_EQ (patterns[31], (std::vector<int>{ 3, 5, 0, 0 }));
    EXPECT_EQ (patterns[42], (std::vector<int>{ 0, -2, -4, -5 }));
    for (const auto& p : patterns)
        EXPECT_TRUE (p.size() == 4 || p.size() == 8);
}

TEST (GeneratorTables, VellicorListsHaveTheirStatedProperties)
{
    const auto& a = vellicorDegreeList (0);
    const auto& b = vellicorDegreeList (1);
    const auto& c = vellicorDegreeList (2);
    ASSERT_EQ (a.size(), 62);
    ASSERT_EQ (b.size(), 58);
    ASSERT_EQ (c.size(), 238);
    // Each expected string is the first three entries of a list joined, 3 × 8 = 24 digits.
    EXPECT_EQ (a[0] + a[1] + a[2], "045353530430130103403234");
    EXPECT_EQ (b[0] + b[1] + b[2], "453412304304134034534230");
    EXPECT_EQ (c[0] + c[1] + c[2], "304513545304345345304045");

    std::set<juce::String> all;
    int cWithZero = 0;
    for (const auto* list : { &a, &b, &c })
        for (const auto& entry : *list)
        {
            all.insert (entry);
            ASSERT_EQ (entry.length(), 8) << entry;
            for (int i = 0; i < 8; ++i)
            {
                EXPECT_TRUE (entry[i] >= '0' && entry[i] <= '5') << entry;
                if (i > 0)
                {
                    // No entry repeats a digit in adjacent places.
                    EXPECT_NE (entry[i], entry[i - 1]) << entry;
                }
            }
        }
    // 62 + 58 + 238 = 358, so no entry appears twice, within a list or across lists.
    EXPECT_EQ (all.size(), 358u);
    for (const auto& entry : a)
        EXPECT_EQ (entry[0], '0') << entry;
    for (const auto& entry : b)
        EXPECT_EQ (entry[7], '0') << entry;
    // Entries of the third list neither start nor end on 0. Of its 238 entries, 180 hold a 0
    // somewhere in the middle.
    for (const auto& entry : c)
    {
        EXPECT_NE (entry[0], '0') << entry;
        EXPECT_NE (entry[7], '0') << entry;
        cWithZero += entry.containsChar ('0') ? 1 : 0;
    }
    EXPECT_EQ (cWithZero, 180);
}
