/*
 * Tests InputTransformer, which passes a chord's notes through a chain of numbered actions stored
 * as text: seven comma-separated slot values, an underscore, then an optional chord-change action.
 * The tests cover parsing and writing that text, which edits post a message or need a scale, what
 * each action does with and without a ScaleModel, the memory of earlier chords, the static voicing
 * helpers, and a shared result cache that stays bounded while threads render and edit at once.
 */
#include "patterns/InputTransformer.h"
#include "harmony/ScaleModel.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Sorts a copy, so comparisons ignore the order in which transformNotes returns notes.
juce::Array<int> sorted (juce::Array<int> a)
{
    a.sort();
    return a;
}
} // namespace

TEST (InputTransformer, TextForm)
{
    struct Case
    {
        const char* text;
        const char* stored;
        int slot0;
        int action;
    };
    // Spaces are trimmed. "6,0,0", with too few slots and no underscore, is dropped entirely. A
    // text that starts with an underscore keeps only the action. The non-number "x" reads as 0,
    // yet the text is stored as written. A slot beyond int range reads as 2147483647 while its
    // digits are kept.
    const Case cases[] = {
        { " 6 , 0,0,0,0,0,0 _ ", "6,0,0,0,0,0,0_", 6, 0 },
        { "6,0,0", "", 0, 0 },
        { "_1000", "_1000", 0, 1000 },
        { "9,20,2,0,0,0,0_", "9,20,2,0,0,0,0_", 9, 0 },
        { "x,2_1002_7", "x,2_1002_7", 0, 1002 },
        { "", "", 0, 0 },
        { "99999999999999,1_", "99999999999999,1_", 2147483647, 0 },
    };
    for (const auto& c : cases)
    {
        InputTransformer t;
        t.setFromText (c.text);
        EXPECT_EQ (t.getText(), c.stored) << c.text;
        EXPECT_EQ (t.getSlotValue (0), c.slot0) << c.text;
        EXPECT_EQ (t.getChordChangeAction(), c.action) << c.text;
    }

    InputTransformer t;
    t.setChordChangeAction (1000);
    EXPECT_EQ (t.getText(), "_1000");
    // The text is rebuilt from the values: a chain whose slots are all zero writes only "_action",
    // and all zeros write the empty text. Index 7 is past the seven slots, so it is ignored.
    t.setSlotValue (2, 6);
    EXPECT_EQ (t.getText(), "0,0,6,0,0,0,0_1000");
    t.setSlotValue (7, 6);
    EXPECT_EQ (t.getSlotValue (7), 0);
    t.setChordChangeAction (0);
    t.setSlotValue (2, 0);
    EXPECT_EQ (t.getText(), "");
}

TEST (InputTransformer, FlagsAndMessages)
{
    InputTransformer t;
    EXPECT_FALSE (t.usesScale());
    EXPECT_TRUE (t.isCacheable());
    MessageRecorder recorder (t);
    // Action 15 makes results uncacheable because it depends on the chord before (see
    // MemoryOfPreviousChords); replacing it with 24 makes the chain need a scale and cacheable
    // again.
    t.setFromText ("1,15,0,0,0,0,0_");
    EXPECT_FALSE (t.usesScale());
    EXPECT_FALSE (t.isCacheable());
    t.setSlotValue (1, 24);
    EXPECT_TRUE (t.usesScale());
    EXPECT_TRUE (t.isCacheable());
    // Repeating a value posts nothing: the two posts come from setFromText and the first
    // setSlotValue.
    t.setSlotValue (1, 24);
    EXPECT_EQ (recorder.count ("setInputTransformerValues"), 2);

    // A quiet transformer (its silent owner would drop the message) posts nothing, but still changes.
    bool quiet = true;
    t.setQuietWhen ([&] { return quiet; });
    t.setSlotValue (2, 6);
    t.setChordChangeAction (1000);
    // reset clears the slots and the action even while quiet, hence the empty text below.
    t.reset();
    EXPECT_EQ (recorder.count ("setInputTransformerValues"), 0);
    EXPECT_EQ (t.getText(), "");
    quiet = false;
    t.setSlotValue (2, 6);
    EXPECT_EQ (recorder.count ("setInputTransformerValues"), 1);
}

TEST (InputTransformer, Actions)
{
    struct Case
    {
        const char* chain;
        juce::Array<int> input;
        int root; // -1: no scale
        juce::Array<int> expected;
    };
    // Worked examples: action 1 drops the lowest note (60 64 67 to 64 67), 3 keeps only it (60),
    // and 10 lifts all notes an octave (60 64 to 72 76). Action 6 with a C root turns E G C into
    // 48 52 55, and into 60 64 67 with root 9. It gives 48 52 55 without a scale too, and leaves
    // the cluster 60 61 62 as it is.
    const Case cases[] = {
        { "1,0,0,0,0,0,0_", ints ({ 60, 64, 67 }), -1, ints ({ 64, 67 }) },
        { "12,0,0,0,0,0,0_", ints ({ 60, 64, 67 }), -1, ints ({ 60, 64, 67 }) },
        { "2,0,0,0,0,0,0_", ints ({ 48, 64, 67 }), -1, ints ({ 48, 64, 79 }) },
        { "2,0,0,0,0,0,0_", ints ({ 60, 64, 67 }), -1, ints ({ 60, 67, 76 }) },
        { "3,0,0,0,0,0,0_", ints ({ 60, 64, 67 }), -1, ints ({ 60 }) },
        { "6,0,0,0,0,0,0_", ints ({ 64, 67, 72 }), 0, ints ({ 48, 52, 55 }) },
        { "6,0,0,0,0,0,0_", ints ({ 64, 67, 72 }), 9, ints ({ 60, 64, 67 }) },
        { "6,0,0,0,0,0,0_", ints ({ 60, 67, 72 }), 0, ints ({ 48, 55, 60 }) },
        { "6,0,0,0,0,0,0_", ints ({ 60, 61, 62 }), 0, ints ({ 60, 61, 62 }) },
        { "6,0,0,0,0,0,0_", ints ({ 64, 67, 72 }), -1, ints ({ 48, 52, 55 }) },
        { "8,0,0,0,0,0,0_", ints ({ 64, 67, 72 }), 0, ints ({ 36, 64, 67, 72 }) },
        { "8,0,0,0,0,0,0_", ints ({ 64, 67, 72 }), -1, ints ({ 64, 67, 72 }) },
        { "8,0,0,0,0,0,0_", ints ({ 60, 61, 62 }), 0, ints ({ 48, 60, 61, 62 }) },
        { "7,0,0,0,0,0,0_", ints ({ 64, 67, 72 }), -1, ints ({ 36, 64, 67, 72 }) },
        { "1,11,0,0,0,0,0_", ints ({ 60, 64, 67 }), -1, ints ({ 48, 64, 67 }) },
        { "10,0,0,0,0,0,0_", ints ({ 60, 64 }), -1, ints ({ 72, 76 }) },
        { "22,0,0,0,0,0,0_", ints ({ 60, 64, 67, 71 }), -1, ints ({ 60, 71 }) },
        { "23,0,0,0,0,0,0_", ints ({ 5, 9, 12 }), -1, ints ({ 5, 9, 12 }) },
        { "23,0,0,0,0,0,0_", ints ({ 60, 64 }), -1, ints ({ 48, 60, 64 }) },
        { "21,0,0,0,0,0,0_", ints ({ 40, 60, 67 }), -1, ints ({ 40, 43, 48 }) },
        { "16,0,0,0,0,0,0_", ints ({ 30, 60 }), -1, ints ({ 54, 60 }) },
        { "17,0,0,0,0,0,0_", ints ({ 40, 60, 79 }), -1, ints ({ 40, 43, 48 }) },
        { "4,0,0,0,0,0,0_", ints ({ 64, 67, 72 }), 0, ints ({ 52, 55, 60 }) },
        { "5,0,0,0,0,0,0_", ints ({ 64, 67, 72 }), 7, ints ({ 64, 67, 72 }) },
        { "9,0,0,0,0,0,0_", ints ({ 40, 60, 67 }), 0, ints ({ 48, 52, 55 }) },
        { "13,0,0,0,0,0,0_", ints ({ 40, 60, 67 }), 0, ints ({ 40, 60, 67 }) },
        { "24,0,0,0,0,0,0_", ints ({ 62, 67 }), 0, ints ({ 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }) },
        { "19,0,0,0,0,0,0_", ints ({ 64, 67, 72 }), 0, ints ({ 36, 64, 67, 72 }) },
        { "19,0,0,0,0,0,0_", ints ({ 40, 67, 72 }), 0, ints ({ 40, 67, 72 }) },
        { "0,0,0,0,0,0,99_", ints ({ 60, 64 }), 0, ints ({ 60, 64 }) },
    };
    for (const auto& c : cases)
    {
        ScaleModel scale;
        // For a root of -1 the ScaleModel is still built, but nullptr is passed, so -1 only
        // chooses the no-scale path.
        scale.setRootNote (c.root < 0 ? 0 : c.root);
        InputTransformer t;
        t.setFromText (c.chain);
        const auto result = t.transformNotes (c.input, c.root < 0 ? nullptr : &scale);
        EXPECT_EQ (sorted (result), c.expected) << c.chain << " root " << c.root;
    }
}

// Action 25 places the lowest note in E1 … D#2 by whole octaves, whatever register the chord comes
// in; the other notes move with it, and only notes pushed above 127 are lost.
TEST (InputTransformer, BassIntoSubRegister)
{
    struct Case
    {
        const char* chain;
        juce::Array<int> input;
        juce::Array<int> expected;
    };
    // Worked examples in the 28 to 39 band: 40 drops an octave to 28, 27 rises to 39, and 0 4 7
    // rises three octaves to 36 40 43. For 5 60 127, two octaves up give 29 and 84, while 151 is
    // over 127 and lost.
    const Case cases[] = {
        { "25,0,0,0,0,0,0_", ints ({ 48, 52, 55 }), ints ({ 36, 40, 43 }) },
        { "25,0,0,0,0,0,0_", ints ({ 28 }), ints ({ 28 }) },
        { "25,0,0,0,0,0,0_", ints ({ 39 }), ints ({ 39 }) },
        { "25,0,0,0,0,0,0_", ints ({ 40 }), ints ({ 28 }) },
        { "25,0,0,0,0,0,0_", ints ({ 27 }), ints ({ 39 }) },
        { "25,0,0,0,0,0,0_", ints ({ 0, 4, 7 }), ints ({ 36, 40, 43 }) },
        { "25,0,0,0,0,0,0_", ints ({ 100, 127 }), ints ({ 28, 55 }) },
        { "25,0,0,0,0,0,0_", ints ({ 5, 60, 127 }), ints ({ 29, 84 }) },
        { "25,0,0,0,0,0,0_", ints ({ 67, 60, 64 }), ints ({ 36, 40, 43 }) },
        { "3,25,0,0,0,0,0_", ints ({ 52, 55, 60 }), ints ({ 28 }) },
        { "3,25,0,0,0,0,0_", ints ({ 57, 60, 64 }), ints ({ 33 }) },
        { "22,25,0,0,0,0,0_", ints ({ 50, 53, 57 }), ints ({ 38, 45 }) },
        { "25,10,0,0,0,0,0_", ints ({ 50 }), ints ({ 50 }) },
    };
    for (const auto& c : cases)
    {
        ScaleModel scale;
        // Each case runs without a scale and with a default one; action 25 ignores the scale, as
        // usesScale and the equal results show.
        for (const ScaleModel* s : { (const ScaleModel*)nullptr, (const ScaleModel*)&scale })
        {
            InputTransformer t;
            t.setFromText (c.chain);
            EXPECT_EQ (t.getText(), c.chain);
            EXPECT_FALSE (t.usesScale());
            EXPECT_TRUE (t.isCacheable());
            const auto result = sorted (t.transformNotes (c.input, s));
            EXPECT_EQ (result, c.expected) << c.chain << (s == nullptr ? " without a scale" : " with a scale");
        }
    }
}

TEST (InputTransformer, MemoryOfPreviousChords)
{
    ScaleModel scale;
    InputTransformer t;
    // Action 12 left 60 64 67 unchanged in Actions; slot 1's action 15 voices each chord from the
    // chord before it.
    t.setFromText ("12,15,0,0,0,0,0_");
    const auto first = t.transformNotes (ints ({ 60, 64, 67 }), &scale);
    EXPECT_EQ (first, ints ({ 60, 64, 67 })); // no previous chord: 15 does nothing
    const auto second = t.transformNotes (ints ({ 65, 69, 72 }), &scale);
    EXPECT_EQ (sorted (second), ints ({ 60, 65, 69 })); // F major close to the C major before
    EXPECT_EQ (t.transformNotes (ints ({ 65, 69, 72 }), &scale), second);
    // clearCaches also forgets the previous chord, so F major comes back unmoved, and an empty
    // chord gives an empty result.
    t.clearCaches();
    EXPECT_EQ (sorted (t.transformNotes (ints ({ 65, 69, 72 }), &scale)), ints ({ 65, 69, 72 }));
    EXPECT_TRUE (t.transformNotes ({}, &scale).isEmpty());
}

// Each chord in the inversion nearest to the one before, voice by voice: C E G, then C F A (the C
// stays), D G B (every voice a step up), E G C; a run of rising chords stays within half an
// octave of the first chord's lowest note instead of climbing away.
TEST (InputTransformer, NearestInversion)
{
    ScaleModel scale;
    InputTransformer t;
    t.setFromText ("26,0,0,0,0,0,0_");
    EXPECT_FALSE (t.isCacheable());
    const std::vector<std::pair<juce::Array<int>, juce::Array<int>>> steps{
        { ints ({ 60, 64, 67 }), ints ({ 60, 64, 67 }) }, // the first chord stays as it is
        { ints ({ 65, 69, 72 }), ints ({ 60, 65, 69 }) },
        { ints ({ 67, 71, 74 }), ints ({ 62, 67, 71 }) },
        { ints ({ 48, 52, 55 }), ints ({ 64, 67, 72 }) },
    };
    for (const auto& [in, out] : steps)
        EXPECT_EQ (t.transformNotes (in, &scale), out) << in[0];

    t.clearCaches();
    // 24 rising major triads, with roots 60 to 106 in whole steps: each result's first note must
    // stay within 54 to 65, and every note must keep one of its triad's pitch classes.
    for (int i = 0; i < 24; ++i)
    {
        const int root = 60 + 2 * i;
        const auto out = t.transformNotes (ints ({ root, root + 4, root + 7 }), &scale);
        ASSERT_EQ (out.size(), 3);
        EXPECT_GE (out[0], 54) << i;
        EXPECT_LT (out[0], 66) << i;
        for (auto note : out)
            EXPECT_TRUE (note % 12 == root % 12 || note % 12 == (root + 4) % 12 || note % 12 == (root + 7) % 12);
    }
}

TEST (InputTransformer, ClosedRootPosition)
{
    // A minor-major seventh (harmonic minor's tonic), bass doubled: closed above its root.
    EXPECT_EQ (InputTransformer::closedRootPosition (ints ({ 45, 57, 60, 64, 68 }), 48, 57), ints ({ 57, 60, 64, 68 }));
    EXPECT_EQ (InputTransformer::closedRootPosition (ints ({ 64, 67, 72 }), 24, 24), ints ({ 24, 28, 31 }));
    // With 24 for both arguments, C major starts at 24 and A minor at 33, the first A from 24 up;
    // each chord is stacked closed above its root.
    EXPECT_EQ (InputTransformer::closedRootPosition (ints ({ 69, 72, 76 }), 24, 24), ints ({ 33, 36, 40 }));
    // Two notes, or a cluster with no known shape, give an empty result.
    EXPECT_TRUE (InputTransformer::closedRootPosition (ints ({ 60, 64 }), 24, 24).isEmpty());
    EXPECT_TRUE (InputTransformer::closedRootPosition (ints ({ 0, 1, 2 }), 24, 24).isEmpty());
    // Each interval in the key is followed by a comma, the last one included.
    EXPECT_EQ (InputTransformer::chordShapeKey (ints ({ 0, 4, 7 })), "0,4,7,");
}

TEST (InputTransformer, SharedCacheUnderConcurrentRenders)
{
    // Two instances render at once while the message thread edits one of the transformers.
    std::atomic<bool> stop{ false };
    std::atomic<bool> failed{ false };
    InputTransformer edited;
    edited.setFromText ("6,0,0,0,0,0,0_");
    // Each thread renders random triads with roots 24 to 83 and clears its caches about once in 64
    // renders; any empty result marks a failure.
    auto render = [&] (InputTransformer& t, int seed)
    {
        ScaleModel scale;
        juce::Random random (seed);
        while (! stop)
        {
            const int root = 24 + random.nextInt (60);
            const auto result = t.transformNotes (ints ({ root, root + 4, root + 7 }), &scale);
            if (result.isEmpty())
                failed = true;
            if (random.nextInt (64) == 0)
                t.clearCaches();
        }
    };
    InputTransformer other;
    other.setFromText ("1,11,2,0,0,0,0_");
    std::thread a (render, std::ref (edited), 1), b (render, std::ref (other), 2);
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    // For two seconds the main thread flips edited's slot 1 between 10 and 23 while thread a
    // renders through it.
    for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
        edited.setSlotValue (1, i % 2 == 0 ? 10 : 23);
    stop = true;
    a.join();
    b.join();
    EXPECT_FALSE (failed);
    // The cache count is static, so both transformers share it, and it must never exceed
    // maxCachedResults.
    EXPECT_LE (InputTransformer::countCachedResults(), InputTransformer::maxCachedResults);
}
