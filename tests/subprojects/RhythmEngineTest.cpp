// The rhythm engine and the even-rhythm writer it uses, on real pages of a test instance.
#include "subprojects/SubProjectTestHost.h"

#include "subprojects/ScratchPageHolder.h"
#include "subprojects/SubProjectQuibb.h"

#include <set>

TEST (EvenRhythm, HitsSpreadEvenlyAndStartOnAHitWhateverThePatternHeld)
{
    // The expected text shows a hit as 0 and a rest as -, one step per field.
    struct Case
    {
        int steps, hits;
        juce::Array<int> positions;
        const char* text;
    };
    // Cases cover even division (4 hits on 16 steps, every fourth step), uneven spreads (3 on 8 at
    // 0, 3, 5), a single hit, all hits, and more hits than steps, where 9 hits on 3 steps fill
    // every step.
    const Case cases[] = {
        { 8, 3, { 0, 3, 5 }, "0|-|-|0|-|0|-|-" }, { 4, 4, { 0, 1, 2, 3 }, "0|0|0|0" },
        { 5, 2, { 0, 2 }, "0|-|0|-|-" },          { 16, 4, { 0, 4, 8, 12 }, "0|-|-|-|0|-|-|-|0|-|-|-|0|-|-|-" },
        { 8, 1, { 0 }, "0|-|-|-|-|-|-|-" },       { 3, 9, { 0, 1, 2 }, "0|0|0" },
    };

    TestPageHost pageHost;
    ScratchPageHolder holder (pageHost);
    PageModel page (pageHost, 2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.steps) + ", " + juce::String (c.hits));
        EXPECT_EQ (ScratchPageHolder::evenRhythmText (c.steps, c.hits), c.text);

        // Taking the slot from steps modulo numSlots spreads the cases over different slots of the
        // same page.
        auto& pattern = *page.getPattern (c.steps % PageModel::numSlots);
        // The pattern is first filled with an unrelated text, deactivated, and given note length
        // 12 and mode 4. The checks afterwards then show that writeEvenRhythm replaces length,
        // steps, active flag, note length (24) and mode (1).
        pattern.setFromText ("3|#|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5");
        pattern.setActive (0, false);
        pattern.setNoteLength (12);
        pattern.setMode (4);

        holder.writeEvenRhythm (pattern, c.steps, c.hits);

        EXPECT_EQ (pattern.getLength(), c.steps);
        EXPECT_EQ (notePositions (pattern), c.positions);
        EXPECT_EQ (pattern.isActive(), 1);
        EXPECT_EQ (pattern.getHasBeenTouched(), 1);
        EXPECT_EQ (pattern.getNoteLength(), 24);
        EXPECT_EQ (pattern.getMode(), 1);
        EXPECT_LE (pattern.getMaxNoteRunLength (true), 1) << pattern.toTextWhole();
    }
}

namespace
{
// Each test gets a fresh host with the engine already installed, so page 0 has been generated
// before the test body runs.
class RhythmEngine : public ::testing::Test
{
protected:
    SubProjectTestHost host;
    std::unique_ptr<SubProjectQuibb> engine = host.install<SubProjectQuibb>();

    /** The lengths of the page's patterns over runs generations (pattern 0 included). */
    std::set<int> lengthsOver (int runs)
    {
        // A set records only which lengths occur, not how often, so the result can be compared
        // with an exact expected set of lengths.
        std::set<int> lengths;
        for (int run = 0; run < runs; ++run)
        {
            engine->generate();
            for (auto* pattern : host.page (0).getAllPatterns())
                lengths.insert (pattern->getLength());
        }
        return lengths;
    }
};
} // namespace

TEST_F (RhythmEngine, DefaultOutputHasThePropertiesOfItsParametersOverManyRuns)
{
    auto& page = host.page (0);
    std::set<int> lengthsSeen;
    for (int run = 0; run < 40; ++run)
    {
        // Trigger type 2, factor -1 and weight 3 on pattern 7 are set before every run, so the
        // checks show that each generation overwrites them with trigger type 0, factor 1234 and
        // weight 10.
        page.setPatternTriggerType (2);
        page.setDeterministicFactor (-1);
        page.getPattern (7)->setWeight (3);
        engine->generate();

        EXPECT_EQ (page.getPatternTriggerType(), 0);
        EXPECT_EQ (page.getDeterministicFactor(), 1234);
        EXPECT_EQ (engine->getStoredChecksum (0), engine->computeChecksum (0));
        EXPECT_FALSE (engine->isGenerating());

        const auto patterns = page.getAllPatterns();
        // The page holds 30 patterns. Pattern 0 takes the maximum length of 12, while the others
        // vary.
        ASSERT_EQ (patterns.size(), 30);
        EXPECT_EQ (patterns[0]->getLength(), 12);
        for (auto* pattern : patterns)
        {
            const int length = pattern->getLength();
            lengthsSeen.insert (length);
            const int hits = notePositions (*pattern).size();
            EXPECT_TRUE (length >= 3 && length <= 12) << length;
            // Each pattern keeps at least one hit and at least one rest, and its first hit is on
            // step 0.
            EXPECT_TRUE (hits >= 1 && hits <= length - 1) << pattern->toTextWhole();
            EXPECT_EQ (notePositions (*pattern)[0], 0);
            EXPECT_EQ (pattern->getNoteLength(), 24);
            EXPECT_EQ (pattern->getRepeat(), -2);
            EXPECT_EQ (pattern->isActive(), 1);
            EXPECT_EQ (pattern->getWeight(), 10);
            EXPECT_LE (pattern->getMaxNoteRunLength (true), 2) << pattern->toTextWhole();
            EXPECT_EQ (pattern->getMinNoteVelocity(), 1.0);
        }
    }
    // With the default maximum of 12, lengths 3 to 12 are ten values, so 40 runs must produce each
    // of them.
    EXPECT_EQ (lengthsSeen.size(), 10u); // every length 3 … 12 occurs
}

TEST_F (RhythmEngine, LengthOptionsAndNoteTypes)
{
    struct Case
    {
        const char* option;
        const char* noteType;
        int maxLength;
        std::set<int> lengths;
        int ticks;
    };
    // Four to the floor doubles up to the maximum: 1/16 with maximum 12 gives 4 and 8, and
    // triplets give 3, 6, 12. Ticks put a sixteenth at 24, and a triplet at two thirds of its
    // straight value (1/8 is 48, 1/8 T is 32). Only even rounds an odd maximum up, so maximum 5
    // gives 4 and 6.
    const Case cases[] = {
        { "Only four to the floor", "1/16", 12, { 4, 8 }, 24 },
        { "Only four to the floor", "1/16", 16, { 4, 8, 16 }, 24 },
        { "Only four to the floor", "1/32", 7, { 4 }, 12 },
        { "Only four to the floor", "1/8 T", 12, { 3, 6, 12 }, 32 },
        { "Only four to the floor", "1/32 T", 16, { 3, 6, 12 }, 8 },
        { "Only even", "1/8", 5, { 4, 6 }, 48 },
        { "Only even", "1/16 T", 4, { 4 }, 16 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.option) + " " + c.noteType + " " + juce::String (c.maxLength));
        engine->lengthType.setValue (c.option);
        engine->noteLength.setValue (c.noteType);
        engine->maxLength.setValue (c.maxLength);
        EXPECT_EQ (lengthsOver (30), c.lengths);
        for (auto* pattern : host.page (0).getAllPatterns())
            EXPECT_EQ (pattern->getNoteLength(), c.ticks);
    }

    engine->lengthType.setValue ("Only even");
    engine->maxLength.setValue (13);
    engine->generate();
    // The even-only rounding also applies to pattern 0: maximum 13 becomes length 14.
    EXPECT_EQ (host.page (0).getPattern (0)->getLength(), 14);
}

TEST_F (RhythmEngine, VelocityThinningDurationAndInputMapping)
{
    // Note duration 1 tightens the run bound to 1, against 2 under the default duration of 2.
    // Randomizing stores factor -1 on the page.
    engine->velocity.setValue (0.5);
    engine->noteDuration.setValue (1);
    engine->deterministic.setValue ("Randomize output each time");
    bool someVelocityBelowFull = false;
    for (int run = 0; run < 10; ++run)
    {
        engine->generate();
        EXPECT_EQ (host.page (0).getDeterministicFactor(), -1);
        for (auto* pattern : host.page (0).getAllPatterns())
        {
            EXPECT_LE (pattern->getMaxNoteRunLength (true), 1) << pattern->toTextWhole();
            // Velocities are scaled so the loudest note is at full. With velocity 0.5, at least
            // one note over the ten runs must fall below full.
            EXPECT_EQ (pattern->getMaxNoteVelocity(), 1.0); // normalised
            someVelocityBelowFull = someVelocityBelowFull || pattern->getMinNoteVelocity() < 1.0;
        }
    }
    EXPECT_TRUE (someVelocityBelowFull);

    // Thinning never takes the last hit of a pattern.
    engine->dropOutFactor.setValue (0.5);
    for (int run = 0; run < 20; ++run)
    {
        engine->generate();
        for (auto* pattern : host.page (0).getAllPatterns())
            EXPECT_GE (notePositions (*pattern).size(), 1) << pattern->toTextWhole();
    }
}

TEST_F (RhythmEngine, OffbeatProbabilityOneShiftsEveryPatternByAnEighth)
{
    engine->offBeatProbability.setValue (1.0);
    // Lengths never go below 3, so maximum 3 makes every pattern three steps long, and one step
    // index can be checked in all of them.
    engine->maxLength.setValue (3);
    engine->generate();
    for (auto* pattern : host.page (0).getAllPatterns())
    {
        // Length 3 ("0|-|-" or "0|0|-"): the hit on step 0 moves to step 2 (an eighth is two sixteenths).
        EXPECT_TRUE (pattern->getStep (2)->isNote()) << pattern->toTextWhole();
    }
}
