/*
 * Tests the scale note tables. Two builders spread a chord's notes over MIDI notes 0 to 127 and
 * pick a start index near a start note, and a keyed cache keeps built tables for reuse. The
 * builder tests pin exact contents and tie rules. The cache tests show that the first non-empty
 * build of a key is kept and that the cache stays within maxCachedScaleNoteTables. The last test
 * runs builds, lookups and dissonance rankings from two threads at once.
 */
#include "patterns/ScaleNoteTable.h"
#include "harmony/ChordVoicing.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Joins the name, a running count and a fresh UUID, so each call gives a key that no earlier build
// in the run has used, and a test that checks for absence starts from an empty slot.
juce::String uniqueKey (const char* name)
{
    static int counter = 0;
    return juce::String (name) + "-" + juce::String (++counter) + "-" + juce::Uuid().toString();
}
} // namespace

TEST (ScaleNoteTable, SortedBuilder)
{
    const auto table = makeScaleNoteTableUpDown (ints ({ 60, 64, 67 }), 62);
    // Each pitch class occurs 11 times in 0..127 (C at 0..120, E at 4..124, G at 7..127), which
    // gives 33.
    EXPECT_EQ (table.notes.size(), 33); // every C, E and G
    EXPECT_EQ (table.notes.getFirst(), 0);
    EXPECT_EQ (table.notes.getLast(), 127);
    // Start note 62 lies two semitones from both 60 and 64, and the up-down builder resolves that
    // tie to the lower note.
    EXPECT_EQ (table.notes[table.index], 60); // a tie with 64 keeps the lower note
    EXPECT_EQ (table.noteAt (1), 64);
    // noteAt counts steps from the start index: one step down from 60 is the G at 55, and steps
    // past either end stop at 0 or 127.
    EXPECT_EQ (table.noteAt (-1), 55);
    EXPECT_EQ (table.noteAt (-100), 0);
    EXPECT_EQ (table.noteAt (1000), 127);

    // A span of more than an octave repeats every two octaves.
    const auto wide = makeScaleNoteTableUpDown (ints ({ 60, 64, 67, 74 }), -1);
    // Copies sit at offsets -48 to +48 from the input. The copy at -72 (-12, -8, -5, 2) is left
    // out although 2 is in range, so only whole copies appear.
    EXPECT_EQ (wide.notes, ints ({ 12, 16, 19, 26, 36, 40, 43, 50, 60, 64, 67, 74, 84, 88, 91, 98, 108, 112, 115, 122 }));
    EXPECT_EQ (wide.notes[wide.index], 60); // without a start note: the first input note
}

TEST (ScaleNoteTable, BlockOrderBuilder)
{
    // In block order each block holds the input notes sorted (64, 60, 67 becomes 60, 64, 67), and
    // blocks follow one another 12 semitones apart.
    const auto table = makeScaleNoteTableBlockOrder (ints ({ 64, 60, 67 }), 62);
    const int at60 = table.notes.indexOf (60);
    ASSERT_GE (at60, 3);
    EXPECT_EQ (table.notes.getFirst(), 0);
    EXPECT_EQ (juce::Array<int> (table.notes.getRawDataPointer() + at60 - 3, 7), ints ({ 48, 52, 55, 60, 64, 67, 72 }));
    EXPECT_EQ (table.index, at60 + 1); // the tie with 60 goes to the later 64

    const auto wide = makeScaleNoteTableBlockOrder (ints ({ 60, 64, 67, 74 }), 60);
    const int start = wide.notes.indexOf (60);
    EXPECT_EQ (wide.index, start);
    ASSERT_LE (start + 8, wide.notes.size());
    // With a span over an octave the blocks still step by 12, so they overlap and the table is not
    // sorted: 74 from one block comes before 72 from the next.
    EXPECT_EQ (juce::Array<int> (wide.notes.getRawDataPointer() + start, 8), ints ({ 60, 64, 67, 74, 72, 76, 79, 86 }));
}

TEST (ScaleNoteTable, HostileInputsStayBounded)
{
    // Inputs far out of range, negative, above 127 or a single note. Each builder must return at
    // most 256 entries, all within 0..127, and noteAt must not fail on the result.
    for (const auto& notes : { ints ({ 1000000000, -1000000000 }), ints ({ -5 }), ints ({ 200, 300 }), ints ({ 0 }) })
    {
        for (const auto& table : { makeScaleNoteTableUpDown (notes, 60), makeScaleNoteTableBlockOrder (notes, 60) })
        {
            EXPECT_LE (table.notes.size(), 256);
            for (auto n : table.notes)
                EXPECT_TRUE (n >= 0 && n <= 127) << n;
            table.noteAt (0);
        }
    }
    // A default-constructed table has no notes, and noteAt then gives 0.
    EXPECT_EQ (ScaleNoteTable().noteAt (3), 0);
}

TEST (ScaleNoteTable, CacheKeepsTheFirstBuildOfAKey)
{
    const auto key = uniqueKey ("first");
    EXPECT_FALSE (hasScaleNoteTable (key));
    // A build from an empty note list stores nothing under the key.
    buildScaleNoteTableUpDown (key, {}, 60);
    EXPECT_FALSE (hasScaleNoteTable (key));

    buildScaleNoteTableUpDown (key, ints ({ 60, 64, 67 }), 62);
    const auto first = lookupScaleNoteTable (key);
    // Later builds under a filled key, by either builder and with other notes, leave the first
    // table in place.
    buildScaleNoteTableUpDown (key, ints ({ 61 }), 10);
    buildScaleNoteTableBlockOrder (key, ints ({ 61 }), 10);
    EXPECT_EQ (lookupScaleNoteTable (key), first);
    // When the key is present, getScaleNoteTable returns the cached table whatever its other
    // arguments.
    EXPECT_EQ (getScaleNoteTable (true, 5, key, ints ({ 1, 2 })), first);

    const auto other = uniqueKey ("block");
    // For a missing key with blockOrder true it builds the same table as
    // makeScaleNoteTableBlockOrder on the same notes and start note.
    EXPECT_EQ (getScaleNoteTable (true, 62, other, ints ({ 64, 60, 67 })),
               makeScaleNoteTableBlockOrder (ints ({ 64, 60, 67 }), 62));

    // Looking up a key that was never stored gives a default table.
    EXPECT_EQ (lookupScaleNoteTable (uniqueKey ("absent")), ScaleNoteTable());
}

TEST (ScaleNoteTable, CacheIsBounded)
{
    // One hundred builds beyond the limit, each under a new key, must not push the count past
    // maxCachedScaleNoteTables.
    for (int i = 0; i < maxCachedScaleNoteTables + 100; ++i)
        buildScaleNoteTableUpDown (uniqueKey ("bound"), ints ({ i % 128 }), -1);
    EXPECT_LE (countScaleNoteTables(), maxCachedScaleNoteTables);
    const auto recent = uniqueKey ("recent");
    // Once the cache is full, a newly stored key is still found at once, so a full cache still
    // accepts a new table.
    storeScaleNoteTable (recent, makeScaleNoteTableUpDown (ints ({ 1 }), -1));
    EXPECT_TRUE (hasScaleNoteTable (recent));
}

TEST (ScaleNoteTable, ConcurrentBuildsLookupsAndRankings)
{
    // Two renders in one host build and read the shared tables at the same time.
    std::atomic<bool> failed{ false };
    const auto deadline = juce::Time::getMillisecondCounter() + 3000;
    auto work = [&] (int seed)
    {
        juce::Random random (seed);
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            const int root = random.nextInt (128);
            const auto notes = ints ({ root, root + 4, root + 7 });
            const bool blockOrder = random.nextBool();
            const int startNote = random.nextInt (128);
            // Equal keys always mean equal root, builder and start note, so the table read back
            // under a key can be compared with the one just built.
            const auto key = juce::String (root) + (blockOrder ? "b" : "s") + juce::String (startNote) + ":"
                             + juce::String (random.nextInt (200));
            const auto table = getScaleNoteTable (blockOrder, startNote, key, notes);
            const auto again = lookupScaleNoteTable (key);
            // A lookup may differ from the table just returned only when the key is no longer
            // stored.
            if (! (again == table) && hasScaleNoteTable (key))
                failed = true;
            // rankNotesByDissonance must return all seven scale notes while the other thread
            // changes the cache.
            const auto ranked = rankNotesByDissonance (ints ({ 60, 62, 64, 65, 67, 69, 71 }), notes, {});
            if (ranked.size() != 7)
                failed = true;
        }
    };
    std::thread a (work, 1), b (work, 2);
    a.join();
    b.join();
    EXPECT_FALSE (failed);
    EXPECT_LE (countScaleNoteTables(), maxCachedScaleNoteTables);
}
