#include "harmony/ChordShapes.h"

#include <gtest/gtest.h>

// The root a bass line builds on: the bass when the chord holds the fifth above it, else the root
// that the chord's shape names; -1 for fewer than three notes or an unknown shape.
TEST (ChordShapes, BassLineRootOfNamedChords)
{
    struct Case
    {
        const char* name;
        juce::Array<int> notes;
        int root;
    };
    const Case cases[] = {
        { "C", { 48, 52, 55 }, 0 },         { "G/B", { 47, 50, 55 }, 7 },       { "E/G#", { 44, 52, 59 }, 4 },
        { "Am7/G", { 43, 48, 52, 57 }, 9 }, { "Cadd9", { 48, 50, 52, 55 }, 0 }, { "Dm7/F", { 41, 50, 53, 57, 60 }, 5 },
        { "C/E", { 52, 55, 60 }, 0 },       { "two notes", { 48, 55 }, -1 },    { "a cluster", { 48, 49, 50 }, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bassLineRootPitchClass (c.notes), c.root) << c.name;
}

// The engine asks with the chord's pitch-class set: for every set of three pitch classes or more over
// every bass among them, the bass when the set holds the fifth above it, else the root of the closed
// root position that the shape table gives the notes.
TEST (ChordShapes, BassLineRootOfAPitchClassSetIsThatOfTheShapeTable)
{
    for (unsigned set = 1; set < 4096; ++set)
        for (int bass = 0; bass < 12; ++bass)
        {
            if ((set & (1u << bass)) == 0)
                continue;
            juce::Array<int> notes{ 36 + bass };
            for (int pc = 0; pc < 12; ++pc)
                if ((set & (1u << pc)) != 0)
                    notes.add (48 + pc);
            const auto closed = closedRootPosition (notes, 0, 0);
            const int expected = (set & (1u << ((bass + 7) % 12))) != 0 ? bass : (closed.isEmpty() ? -1 : closed.getFirst() % 12);
            ASSERT_EQ (bassLineRootPitchClass (notes.size(), bass, set), expected) << set << " " << bass;
        }
}
