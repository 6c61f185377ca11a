/*
 * Runs page-script sections of patches built by the fixture and checks what each kind of statement
 * does to the scratch page. The tests cover seeds derived from the display name and section index,
 * SelectJustOne blocks, If conditions, THEN chains, tmpVar substitution, slots and multi-string
 * sections, and chord-event expansion with its filters. Further tests cover section properties,
 * when a result is kept or run again, the reset of the scratch page, the choice among page blocks,
 * the pattern pool, pasting into the plug-in's pages, tags, library loading and hostile input.
 * Most cases build a one-section patch whose first pattern is active, run it with runSection, then
 * compare the active pattern texts or the octave shift that patternOctave reads.
 */
#include "generation/PageScriptFixture.h"
#include "generation/PatchScriptActions.h"
#include "patterns/PatternActions.h"
#include "storage/ScriptedDialogs.h"

#include <limits>

namespace
{
// A chord event at the given tick with a single note move; the event tests need nothing else from
// an event.
ChordEvent chordEvent (int time, int move)
{
    ChordEvent event;
    event.time = time;
    event.noteMoves.add (move);
    return event;
}

// The octave shift of the pattern getActivePattern returns for 1; the setOctave and shiftOctave
// actions are read back through it.
int patternOctave (const PageModel& page)
{
    return page.getActivePattern (1)->getOctShift();
}
} // namespace

using PatchPageScriptTest = PageScriptFixture;

//==============================================================================
TEST_F (PatchPageScriptTest, SeedComesFromDisplayNameAndSectionIndex)
{
    juce::Random random;
    // Pins the seed derived from the display name joined with section index 0. deriveSeed also
    // seeds the generator passed in, which the next line checks by comparing the next draw.
    EXPECT_EQ (PageScriptRun::deriveSeed (random, "psy bass0"), 11707);
    EXPECT_EQ (random.nextInt(), juce::Random (11707).nextInt()); // the generator goes on from the derived seed

    // A random action of the first section draws like the operation called with that seed.
    const juce::String notes ("0|1|2|3|4|5|6|7|8|9|10|11");
    // Twelve notes give different seeds room to keep different notes, so the result shows which
    // seed was used.
    auto patch = makePatch ("psy bass", { notes }, { "Action reduceToMaximumAmountOfNotes: 0.0, 1.0, 4, 0" });
    ASSERT_EQ (patch->getName(), "psy bass");
    const auto result = activeTexts (runSection (*patch));

    // Builds the expected result outside the script: the same operation, run on a fresh pattern
    // with an explicit seed.
    const auto reducedWithSeed = [&] (int seed)
    {
        PatternModel pattern (notes, nullptr);
        pattern.setActive (1, false);
        PatternActions (nullptr, &pattern, seed).reduceToMaximumAmountOfNotes (0.0, 1.0, 4, false);
        return pattern.toTextWhole();
    };
    EXPECT_EQ (result, reducedWithSeed (11707));
    EXPECT_NE (result, reducedWithSeed (11708)); // the comparison can tell seeds apart

    // The second section and a copy with another name draw with their own seeds.
    const auto section1 = "\nPage 2:\nPreset data: " + presetData ({ notes })
                          + "\nAction target: 1\nAction reduceToMaximumAmountOfNotes: 0.0, 1.0, 4, 0\n";
    // The first section is the same text renamed to Page 1, so the two sections differ only in
    // their index. A name already in use comes back with a counter in front, as the assert checks,
    // and the seeds follow that new name.
    auto copy = makePatchFromText ("Name: psy bass" + section1.replace ("Page 2:", "Page 1:") + section1);
    ASSERT_EQ (copy->getName(), "002 psy bass");
    EXPECT_EQ (activeTexts (runSection (*copy, 0)), reducedWithSeed (PageScriptRun::deriveSeed (random, "002 psy bass0")));
    EXPECT_EQ (activeTexts (runSection (*copy, 1)), reducedWithSeed (PageScriptRun::deriveSeed (random, "002 psy bass1")));
}

TEST_F (PatchPageScriptTest, RunsAreRepeatableAndLeaveDwpPageData)
{
    // RND_NAME ties the draws to the patch name, which makes the result run-dependent, so it is
    // not kept.
    auto patch = makePatch ("repeat", { "0|1|2|3|4|5|6|7" },
                            { "Action setRndSource: RND_NAME", "Action changeSomeNotes: 0.0, 1.0, 0.5, 3, 0" });
    auto* section = patch->getPageScripts()[0];
    section->run();
    const auto first = section->resultText;
    // The result text is a container tagged dwp1; the prefix check pins its encoded form.
    EXPECT_TRUE (first.startsWith ("wkqsdwp1_"));
    EXPECT_EQ (getContainerTag (first), "dwp1");

    section->run(); // RND_NAME made the result run-dependent: it runs again, to the same page
    EXPECT_EQ (section->resultText, first);

    // The result holds the scratch page.
    PageModel page (pluginModel, 4712);
    // Decodes the page block from the result and reads it into a separate page, so it can be
    // compared with the scratch page.
    const auto element = juce::parseXML (decodeContainer (PatchPageScript::findPageBlock (first)));
    ASSERT_NE (element, nullptr);
    ASSERT_TRUE (pluginModel.getLoadSave().readPageXml (page, *element, true, true));
    EXPECT_EQ (activeTexts (page), activeTexts (*section->getScratchPage()));
}

//==============================================================================
TEST_F (PatchPageScriptTest, SelectJustOneRunsOneDrawnLine)
{
    // Marks cases whose octave depends on the draw; no case sets -1 as an octave.
    constexpr int drawn = -1; // the octave of the line drawn with the patch's seed

    struct Case
    {
        const char* what;
        juce::StringArray statements;
        int octave;
    };
    // Blank and whitespace-only lines are not candidates, and neither is a line that starts with
    // the end marker. An unclosed block runs nothing after it, and a lone end marker opens a block
    // instead of closing one.
    const Case cases[] = {
        { "one of three, blank lines not counted",
          { "SelectJustOne", "Action setOctave: 1", "", "   ", "Action setOctave: 2", "Action setOctave: 3",
            "EndOfSelectJustOne" },
          drawn },
        { "the line of the end marker is not a candidate",
          { "SelectJustOne", "Action setOctave: 4", "EndOfSelectJustOne Action setOctave: 5" },
          4 },
        { "an empty block runs nothing", { "SelectJustOne", "", "EndOfSelectJustOne" }, 0 },
        { "lines after the block run", { "SelectJustOne", "EndOfSelectJustOne", "Action setOctave: 2" }, 2 },
        { "a block without end runs nothing", { "SelectJustOne", "Action setOctave: 1" }, 0 },
        { "a stray end marker starts a block", { "EndOfSelectJustOne", "Action setOctave: 1" }, 0 },
    };
    for (const auto& c : cases)
    {
        auto patch = makePatch ("select", { "0|-|-|-" }, c.statements);
        auto octave = c.octave;
        if (octave == drawn)
        {
            // Recomputes the draw: seed from the name plus section 0, then pick one of three
            // candidates as 1 + |nextInt| mod 3. A draw of -7 gives 1 + 7 % 3 = 2. Widening to
            // int64 before llabs keeps the smallest int from overflowing.
            juce::Random random;
            PageScriptRun::deriveSeed (random, patch->getName() + "0");
            octave = 1 + (int)(std::llabs ((juce::int64)random.nextInt()) % 3);
        }
        EXPECT_EQ (patternOctave (runSection (*patch)), octave) << c.what;
        // In every case, drawing a SelectJustOne line still leaves the result kept.
        EXPECT_TRUE (patch->getPageScripts()[0]->keepResult) << c.what;
    }
}

TEST_F (PatchPageScriptTest, ConditionsGateTheirStatement)
{
    struct Case
    {
        juce::String pattern;
        juce::StringArray statements;
        int octave;
    };
    // Stores a multi-string with sections b and t in the slot, which the slot-content conditions
    // then inspect.
    const juce::String slot ("Action replaceMultiStringSlotWithString: code !!b 0|1 !!t 2|3");
    // IfEmpty is judged on the current target: with target 7 the variable stays unset and the
    // octave stays 0, while with target 1 the empty pattern sets it. A ticksPerStep12 header turns
    // note length 16 into 32. An unset variable equals the empty string. Chained conditions must
    // all hold, in either order.
    const Case cases[] = {
        { "-|-|#|-", { "IfEmpty: Action setOctave: 1" }, 1 },
        { "0|-|-|-", { "IfEmpty: Action setOctave: 1" }, 0 },
        { "-|-|-|-",
          { "Action target: 7", "IfEmpty: setTmpVarA: x", "Action target: 1", "IfTmpVarAEquals_x: Action setOctave: 1" },
          0 },
        { "-|-|-|-", { "Action target: 1", "IfEmpty: setTmpVarA: x", "IfTmpVarAEquals_x: Action setOctave: 1" }, 1 },
        { "0|-", { "IfHashCodeForChordsAndScaleIsSet: Action setOctave: 1" }, 0 },
        { "0|-", { "IfNoteLength16: Action setOctave: 1" }, 1 },
        { "[[ticksPerStep12]] 0|-", { "IfNoteLength16: Action setOctave: 1" }, 0 },
        { "[[ticksPerStep12]] 0|-", { "IfNoteLength32: Action setOctave: 1" }, 1 },
        { "0|-", { "IfNoteLength32: Action setOctave: 1" }, 0 },
        { "1|2|3", { "IfNoteAverageBiggerThan_1.5: Action setOctave: 1" }, 1 },
        { "1|2", { "IfNoteAverageBiggerThan_1.5: Action setOctave: 1" }, 0 },
        { "0|-|-|#|0|-", { "IfMaximumNoteRunLength_=3: Action setOctave: 1" }, 1 },
        { "0|-|-|#|0|-", { "IfMaximumNoteRunLength_<3: Action setOctave: 1" }, 0 },
        { "0|-|-|#|0|-", { "IfMaximumNoteRunLength_<=3: Action setOctave: 1" }, 1 },
        { "0|-|-|#|0|-", { "IfMaximumNoteRunLength_>2: Action setOctave: 1" }, 1 },
        { "-|-|0|#|0|-", { "IfMaximumNoteRunLength_=4: Action setOctave: 1" }, 0 },
        { "-|-|0|#|0|-", { "IfMaximumNoteRunLength_=4_considerStartingEmptySteps: Action setOctave: 1" }, 1 },
        { "0|-", { slot, "IfMultiStringSlotContainsSection_t: Action setOctave: 1" }, 1 },
        { "0|-", { slot, "IfMultiStringSlotContainsSection_x: Action setOctave: 1" }, 0 },
        { "0|-", { "IfMultiStringSlotContainsSection_t: Action setOctave: 1" }, 0 },
        { "0|-", { slot, "IfMultiStringSlotContainsData_ code : Action setOctave: 1" }, 1 },
        { "0|-", { slot, "IfMultiStringSlotContainsData_nope: Action setOctave: 1" }, 0 },
        { "0|-", { "setTmpVarB: on", "IfTmpVarBEquals_on: Action setOctave: 1" }, 1 },
        { "0|-", { "setTmpVarB: on", "IfTmpVarBNotEquals_on: Action setOctave: 1" }, 0 },
        { "0|-", { "setTmpVarD: on", "IfTmpVarDNotEquals_off: Action setOctave: 1" }, 1 },
        { "0|-", { "IfTmpVarCEquals_: Action setOctave: 1" }, 1 },
        { "0|0|-", { "IfMonotonic: Action setOctave: 1" }, 1 },
        { "0|1|-", { "IfMonotonic: Action setOctave: 1" }, 0 },
        { "-|-", { "IfEmpty: IfNoteLength16: Action setOctave: 1" }, 1 },
        { "-|-", { "IfEmpty: IfNoteLength32: Action setOctave: 1" }, 0 },
        { "-|-", { "IfNoteLength32: IfEmpty: Action setOctave: 1" }, 0 },
    };
    for (const auto& c : cases)
    {
        auto patch = makePatch ("conditions", { c.pattern }, c.statements);
        EXPECT_EQ (patternOctave (runSection (*patch)), c.octave) << c.pattern << " " << c.statements.joinIntoString (" / ");
    }

    // Once the generator has a chords-and-scale hash, the condition that failed above passes.
    generator.setHashCodeForChordsAndScale (12345);
    auto patch = makePatch ("conditions", { "0|-" }, { "IfHashCodeForChordsAndScaleIsSet: Action setOctave: 1" });
    EXPECT_EQ (patternOctave (runSection (*patch)), 1);
}

TEST_F (PatchPageScriptTest, ChainsAndVariables)
{
    struct Case
    {
        juce::StringArray statements;
        juce::String pattern;
        int octave;
    };
    // THEN splits a line with or without spaces, and empty parts are skipped. Once a line has
    // THEN, a backtick splits too, giving 1 + 1 + 1 = 3. A setTmpVar value is stored as text and
    // not run. Names are substituted inside longer words: tmpVarA6 with A set to 1 becomes 16
    // steps. An emptied variable substitutes as nothing.
    const Case cases[] = {
        { { "Action setOctave: 1 THEN Action shiftOctave: 1" }, "0|1|2|3", 2 },
        { { "Action setOctave: 1THENAction shiftOctave: 2 THEN THEN" }, "0|1|2|3", 3 },
        { { "Action setOctave: 1 THEN Action shiftOctave: 1 ` Action shiftOctave: 1" }, "0|1|2|3", 3 },
        { { "Action setOctave: 1 ` Action shiftOctave: 1" }, "0|1|2|3", 1 }, // no THEN: one part, its action reads "1 `"
        { { "setTmpVarC: Action setOctave: 2" }, "0|1|2|3", 0 },
        { { "setTmpVarC: 2", "Action setOctave: tmpVarC" }, "0|1|2|3", 2 },
        { { "setTmpVarA: 1", "Action setPatternLength: tmpVarA6" }, "0|1|2|3|0|1|2|3|0|1|2|3|0|1|2|3", 0 },
        { { "setTmpVarA: 3|4", "setTmpVarB: tmpVarA|5", "Action replaceWithPattern: tmpVarB" }, "3|4|5", 0 },
        { { "setTmpVarA: 7", "setTmpVarA: ", "Action replaceWithPattern: 1tmpVarA" }, "1", 0 },
        { { "setTmpVarE: 3", "Action setOctave: 1" }, "0|1|2|3", 1 },
    };
    for (const auto& c : cases)
    {
        auto patch = makePatch ("chains", { "0|1|2|3" }, c.statements);
        const auto& page = runSection (*patch);
        // Both the pattern text and the octave are checked, since some cases change only one of
        // them.
        EXPECT_EQ (activeTexts (page), c.pattern) << c.statements.joinIntoString (" / ");
        EXPECT_EQ (patternOctave (page), c.octave) << c.statements.joinIntoString (" / ");
    }
}

TEST_F (PatchPageScriptTest, QuotedVariableReachesTheActionWithItsQuotes)
{
    // The variable keeps the quotes (the condition compares them); the action removes them.
    auto quotedPatch = makePatch ("quotes", { "0|0|0|0" },
                                  { "setTmpVarA: \"2|5\"", "IfTmpVarAEquals_\"2|5\": setTmpVarB: quoted",
                                    "IfTmpVarBEquals_quoted: Action changeNotesViaPitchStrings: 0.0, 1.0, tmpVarA, 1" });
    // The plain argument is the reference: the quoted variable must give the same pattern.
    auto plainPatch = makePatch ("plain", { "0|0|0|0" }, { "Action changeNotesViaPitchStrings: 0.0, 1.0, 2|5, 1" });
    EXPECT_EQ (activeTexts (runSection (*quotedPatch)), "2|5|2|5");
    EXPECT_EQ (activeTexts (runSection (*plainPatch)), "2|5|2|5");
}

TEST_F (PatchPageScriptTest, SlotAndMultiStringActions)
{
    struct Case
    {
        juce::StringArray statements;
        juce::String pattern;
    };
    // A multi-string with section b and a section t whose header sets 12 ticks a step.
    const juce::String code ("Action replaceMultiStringSlotWithString: code !!b 0|1|-|- !!t [[ticksPerStep12]] 5|-|5|-");
    // Area 0.0 to 0.49 of eight steps copies the first four, and pasting at 0.5 overwrites the
    // second half. Area 0.0 to 0.2 keeps two steps. The expected results read slot 9 back from 5
    // and slot -3 from 0. Pasting an empty slot gives 0|-|-|-. An unknown section, or no stored
    // multi-string, leaves the pattern as it was.
    const Case cases[] = {
        { { "Action copyPatternAreaToSlot: 0.0, 0.49, 1", "Action pastePatternFromSlotToPosition: 1, 0.5" }, "1|2|3|4|1|2|3|4" },
        { { "Action copyPatternToSlot: 2", "Action replaceWithPattern: 0|-", "Action pastePatternFromSlot: 2" },
          "1|2|3|4|5|6|7|8" },
        { { "Action copyPatternAreaToSlot: 0.0, 0.2, 9", "Action pastePatternFromSlot: 5" }, "1|2" },
        { { "Action copyPatternAreaToSlot: 0.5, 1.0, -3", "Action pastePatternFromSlot: 0" }, "5|6|7|8" },
        { { "Action pastePatternFromSlot: 3" }, "0|-|-|-" },
        { { "Action copyPatternToSlot: 1, 2" }, "1|2|3|4|5|6|7|8" },
        { { code, "Action replaceWithPatternFromMultiStringSection: b" }, "0|1|-|-" },
        { { code, "Action replaceWithPatternFromMultiStringSection: t" }, "5|-|5|-" },
        { { code, "Action replaceWithPatternFromMultiStringSection: x" }, "1|2|3|4|5|6|7|8" },
        { { "Action replaceWithPatternFromMultiStringSection: b" }, "1|2|3|4|5|6|7|8" },
    };
    for (const auto& c : cases)
    {
        auto patch = makePatch ("slots", { "1|2|3|4|5|6|7|8" }, c.statements);
        EXPECT_EQ (activeTexts (runSection (*patch)), c.pattern) << c.statements.joinIntoString (" / ");
    }

    auto patch = makePatch ("slots", { "1|2|3|4|5|6|7|8" }, { code, "Action replaceWithPatternFromMultiStringSection: t" });
    EXPECT_EQ (runSection (*patch).getActivePattern (1)->getTicksPerStep(), 12); // the section's header is applied
}

//==============================================================================
class ChordEventExpansion : public PageScriptFixture
{
protected:
    // A run of 384 ticks at 96 ticks a quarter, with chord events at 10, 96, 144 and 288. The
    // event at 10 moves by 0, which no selection below counts as a change.
    std::unique_ptr<PatchModel> makeEventPatch (const juce::StringArray& statements)
    {
        auto patch = makePatch ("events", { "0|-|-|-" }, statements);
        patch->eventRunLength = 384;
        patch->eventTicksPerQuarter = 96;
        patch->chordEvents = { chordEvent (10, 0), chordEvent (96, 2), chordEvent (144, -1), chordEvent (288, 3) };
        return patch;
    }

    /** The events one prefix selects, as "0|time|previous time|…". */
    juce::String selectedBy (const juce::String& prefix, const juce::StringArray& before = {})
    {
        auto statements = before;
        // Each selected event appends its position and its range start to tmpVarA, so the pattern
        // lists them after a leading 0. A selection of nothing leaves just 0.
        statements.add (prefix + " setTmpVarA: tmpVarA|eventPosition|eventPositionRangeStart");
        statements.add ("Action replaceWithPattern: 0tmpVarA");
        auto patch = makeEventPatch (statements);
        return activeTexts (runSection (*patch));
    }
};

TEST_F (ChordEventExpansion, SelectsChordChangesByRangeGapAndMove)
{
    struct Case
    {
        const char* prefix;
        const char* selected;
    };
    // Range 0..1 with gap 0 selects 96, 144 and 288. Move bounds 1..100, in either order, drop
    // 144, whose move is -1. A gap of one quarter drops 144, which comes 48 ticks after 96. Start
    // 0.3 (115 ticks) drops 96. An end above 1.0 adds an event at the run end, 384, which bounds
    // -5..5 include and 1..100 exclude. A missing argument or missing colon selects nothing.
    const Case cases[] = {
        { "IfEventChordChange_(0.0, 1.0, 0.0):", "0|96|0|144|96|288|144" },
        { "IfEventChordChange_(0.0, 1.0, 0.0, 0, 1, 100):", "0|96|0|288|144" },
        { "IfEventChordChange_(0.0, 1.0, 0.0, 0, 100, 1):", "0|96|0|288|144" },
        { "IfEventChordChange_(0.0, 1.0, 1.0):", "0|96|0|288|144" },
        { "IfEventChordChange_(0.3, 1.0, 0.0):", "0|144|0|288|144" },
        { "IfEventChordChange_(0.0, 0.5, 0.0):", "0|96|0|144|96" },
        { "IfEventChordChange_(0.0, 1.1, 0.0):", "0|96|0|144|96|288|144|384|288" },
        { "IfEventChordChange_(0.0, 1.1, 0.0, 0, 1, 100):", "0|96|0|288|144" },
        { "IfEventChordChange_(0.0, 1.1, 0.0, 0, -5, 5):", "0|96|0|144|96|288|144|384|288" },
        { "IfEventChordChange_(0.0, 1.0):", "0" },
        { "IfEventChordChange_(0.0, 1.0, 0.0)", "0" },
        { "IfNoteLength16: IfEventChordChange_(0.0, 0.5, 0.0):", "0|96|0|144|96" },
        { "IfNoteLength32: IfEventChordChange_(0.0, 0.5, 0.0):", "0" },
        { "IfEventChordChange_(0.0, 1.0, 0.0): IfEmpty:", "0" }, // conditions after the prefix are not tested
    };
    for (const auto& c : cases)
        EXPECT_EQ (selectedBy (c.prefix), c.selected) << c.prefix;
}

TEST_F (ChordEventExpansion, EventFilterAndEventVariables)
{
    // Probability 0 filters out every event, and EventFilterReset undoes the filter.
    EXPECT_EQ (selectedBy ("IfEventChordChange_(0.0, 1.0, 0.0):", { "EventFilterProbability: 0.0" }), "0");
    EXPECT_EQ (selectedBy ("IfEventChordChange_(0.0, 1.0, 0.0):", { "EventFilterProbability: 0.0", "EventFilterReset" }),
               "0|96|0|144|96|288|144");
    // A maximum of one keeps a single event, whichever is drawn.
    const auto one = selectedBy ("IfEventChordChange_(0.0, 1.0, 0.0):", { "EventFilterMaxNumberOfEvents: 1" });
    EXPECT_TRUE (juce::StringArray ({ "0|96|0", "0|144|96", "0|288|144" }).contains (one)) << one;
    // A negative maximum selects none.
    EXPECT_EQ (selectedBy ("IfEventChordChange_(0.0, 1.0, 0.0):", { "EventFilterMaxNumberOfEvents: -4" }), "0");

    // Steps and shares of the target pattern (24 ticks a step, a run of 384 ticks).
    auto patch = makeEventPatch ({ "IfEventChordChange_(0.0, 1.0, 0.0, 0, 1, 100): setTmpVarA: "
                                   "tmpVarA|eventPositionInCurrentSteps|eventPositionRangeStartInCurrentSteps THEN "
                                   "setTmpVarB: eventPositionRelative/eventPositionRangeStartRelative",
                                   "Action replaceWithPattern: 0tmpVarA", "IfTmpVarBEquals_0.75/0.375: Action setOctave: 2" });
    // At 24 ticks a step, 96 is step 4 from 0, and 288 is step 12 from 144 at step 6. As shares of
    // the 384-tick run, 288 and 144 are 0.75 and 0.375. B therefore ends with the last selected
    // event's values.
    const auto& page = runSection (*patch);
    EXPECT_EQ (activeTexts (page), "0|4|0|12|6");
    EXPECT_EQ (patternOctave (page), 2);

    // The expansion first makes the pattern cover the run.
    auto cover = makeEventPatch ({ "IfEventChordChange_(0.0, 1.0, 0.0): Action noOperation" });
    EXPECT_EQ (activeTexts (runSection (*cover)), "0|-|-|-|0|-|-|-|0|-|-|-|0|-|-|-");
}

//==============================================================================
TEST_F (PatchPageScriptTest, SectionPropertiesSetPitchInputVelocityAndGain)
{
    struct Case
    {
        const char* velocity;
        float gain;
    };
    // Fixed 30 and a bare fixed give 3.0, 40 and 64 give 2.0, 65 to 79 give 1.45, 80 to 98 give
    // 1.15, and 99 gives 1.0. Dynamic leaves the gain at the 0.5 set before the run.
    const Case cases[] = { { "fixed 30", 3.0f },  { "fixed 40", 2.0f },  { "fixed 64", 2.0f },  { "fixed 65", 1.45f },
                           { "fixed 79", 1.45f }, { "fixed 80", 1.15f }, { "fixed 98", 1.15f }, { "fixed 99", 1.0f },
                           { "fixed", 3.0f },     { "dynamic", 0.5f } };
    for (const auto& c : cases)
    {
        auto patch = makePatch ("properties", { "0" },
                                { "Pitch: -2", "Input: flatScalePentatonic", juce::String ("Velocity: ") + c.velocity });
        // The gain is set before the run, so the check shows whether the section overwrote it.
        patch->setGain (0.5f);
        auto* section = patch->getPageScripts()[0];
        section->run();
        EXPECT_FLOAT_EQ (patch->getGain(), c.gain) << c.velocity;
        EXPECT_EQ (section->velocity, c.velocity);
        EXPECT_EQ (section->pitch, -2);
        EXPECT_EQ (section->input, "flatScalePentatonic");
    }
}

TEST_F (PatchPageScriptTest, ResultIsKeptUnlessTheRunDependsOnChords)
{
    struct Case
    {
        juce::StringArray statements;
        bool keep;
    };
    // A result stops being kept when a met condition reads the hash, an event expansion runs, a
    // name- or chord-based random source is set on a target, or a run-dependent value is read.
    // RND_OTHER, an unmet condition or a missing target keep it.
    const Case cases[] = {
        { { "Action setOctave: 1", "SelectJustOne", "Action shiftOctave: 1", "EndOfSelectJustOne" }, true },
        { { "IfHashCodeForChordsAndScaleIsSet: Action setOctave: 1" }, false },
        { { "IfNoteLength32: IfHashCodeForChordsAndScaleIsSet: Action setOctave: 1" }, true }, // never met
        { { "IfEventChordChange_(0.0, 1.0, 0.0): Action setOctave: 1" }, false },
        { { "Action setRndSource: RND_NAME" }, false },
        { { "Action setRndSource: RND_CHORDS" }, false },
        { { "Action setRndSource: RND_CHORDS_AND_NAME" }, false },
        { { "Action setRndSource: RND_OTHER" }, true },
        { { "Action target: 9", "Action setRndSource: RND_CHORDS" }, true }, // actions need a target
        { { "Action setPatternLength: currentRunNumberOfSteps" }, false },
        { { "Action setEventPosition: 96 THEN Action clearArea: eventPositionRelative, 1.0, 0" }, false },
    };
    for (const auto& c : cases)
    {
        auto patch = makePatch ("keep", { "0|1|2|3" }, c.statements);
        runSection (*patch);
        EXPECT_EQ (patch->getPageScripts()[0]->keepResult, c.keep) << c.statements.joinIntoString (" / ");
    }

    // Run-dependent values read outside an event statement: a new run length gives a new result.
    auto patch = makePatch ("run length", { "0|1|2|3" }, { "Action setPatternLength: currentRunNumberOfSteps" });
    // At 24 ticks a step, 384 ticks give 16 steps and 768 give 32, so currentRunNumberOfSteps
    // follows the run length.
    patch->eventRunLength = 384;
    EXPECT_EQ (runSection (*patch).getActivePattern (1)->getLength(), 16);
    patch->eventRunLength = 768;
    EXPECT_EQ (runSection (*patch).getActivePattern (1)->getLength(), 32);

    // A kept result is not run again.
    auto kept = makePatch ("kept", { "0|1|2|3" }, { "Action shiftOctave: 1" });
    auto* section = kept->getPageScripts()[0];
    section->run();
    // The hand-set octave 3 surviving the second run shows the kept section was not run again.
    section->getScratchPage()->getActivePattern (1)->setOctShift (3);
    section->run();
    EXPECT_EQ (patternOctave (*section->getScratchPage()), 3);
}

TEST_F (PatchPageScriptTest, EveryRunStartsFromANewScratchPage)
{
    // A page made fresh with the scratch index, compared as stored XML against the reused scratch
    // page.
    const PageModel fresh (pluginModel, PatchPageScript::scratchPageIndex);

    // A section without page data leaves a new page, whatever the previous run left.
    auto empty = makePatchFromText ("Name: empty\nPage 1:\nAction target: 1\n");
    auto* section = empty->getPageScripts()[0];
    section->run();
    auto& page = *section->getScratchPage();
    // Changes settings across the areas a stored page keeps, then clears keepResult so the next
    // run cannot be skipped.
    page.setPatternTriggerType (2);
    page.setArpType (1);
    page.setTags ("dirty");
    page.setSwing (0.7);
    page.getInputTransformer()->setFromText ("1,2,3,4,5,6,7_1000");
    page.getPattern (3)->setFromText ("[[ticksPerStep12]] 1|2|3");
    page.getPattern (3)->setActive (1, true);
    page.getPattern (3)->setWeight (3);
    section->keepResult = false;
    section->run();
    EXPECT_EQ (section->getScratchPage(), &page); // one scratch page for the script's life
    EXPECT_EQ (pageXml (page), pageXml (fresh));

    // Page data without a trigger type does not inherit the previous run's.
    auto data = presetData ({ "0|1" });
    auto element = juce::parseXML (decodeContainer (PatchPageScript::findPageBlock (data)));
    ASSERT_NE (element, nullptr);
    // Page data without the trigger-type attribute; the rerun must come back with trigger type 1,
    // not the 2 set by hand.
    element->removeAttribute ("patternTriggerType");
    data = encodeContainer (LoadSave::toDocumentText (*element), "lyp1");
    auto patch = makePatchFromText ("Name: partial\nPage 1:\nPreset data: " + data + "\n");
    patch->getPageScripts()[0]->run();
    patch->getPageScripts()[0]->getScratchPage()->setPatternTriggerType (2);
    patch->getPageScripts()[0]->keepResult = false;
    patch->getPageScripts()[0]->run();
    EXPECT_EQ (patch->getPageScripts()[0]->getScratchPage()->getPatternTriggerType(), 1);
}

TEST_F (PatchPageScriptTest, ASectionWithSeveralPageBlocksTakesTheLastValidOne)
{
    ScriptedDialogs dialogs;
    pluginModel.getLoadSave().setUserDialogs (&dialogs);

    const auto first = presetData ({ "1|1" });
    const auto second = presetData ({ "2|2" });
    auto broken = presetData ({ "3|3" });
    // Swaps the two characters at index 9 for ones that differ, so this block fails its check and
    // the second block is the last valid one.
    broken = broken.replaceSection (9, 2, broken.substring (9, 11) == "00" ? "01" : "00"); // checksum no longer fits

    auto patch =
        makePatchFromText ("Name: blocks\nPage 1:\nPreset data: " + first + "\nPreset data: " + second + "\n" + broken + "\n");
    EXPECT_EQ (activeTexts (runSection (*patch)), "2|2");
    // The broken block is passed over without any question or message to the user.
    EXPECT_TRUE (dialogs.questions.isEmpty()) << dialogs.questions.joinIntoString (", ");
    EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString (", ");

    // "simple:" patches take one block the same way.
    auto simple = makePatchFromText ("simple: " + first + " " + second);
    // A simple patch takes its block the same way and writes it to page 0.
    simple->applyToPages();
    EXPECT_EQ (activeTexts (*pluginModel.getPage (0)), "2|2");
    EXPECT_TRUE (dialogs.questions.isEmpty()) << dialogs.questions.joinIntoString (", ");

    pluginModel.getLoadSave().setUserDialogs (nullptr);
}

//==============================================================================
TEST_F (PatchPageScriptTest, PatternPoolStaysFlatOverRepeatedChordDependentRuns)
{
    // The pool size before the patch exists; it must return to this once the patch is destroyed.
    const int before = pluginModel.getPatternPool().size();
    generator.setHashCodeForChordsAndScale (777);
    {
        auto patch = makePatch ("chord bass", { "0|-|1|-" },
                                { "Action setRndSource: RND_CHORDS",
                                  "IfEventChordChange_(0.0, 1.0, 0.0): Action pitchNotes: eventPositionRelative, 1.0, 1" });
        patch->eventRunLength = 384;
        patch->eventTicksPerQuarter = 96;
        patch->chordEvents = { chordEvent (96, 2), chordEvent (192, -1), chordEvent (288, 3) };

        patch->applyToPages();
        const int afterFirst = pluginModel.getPatternPool().size();
        const auto firstResult = patch->getPageScripts()[0]->resultText;
        // The result is not kept, so each of the hundred applies runs the section again; the pool
        // must stay at the size it had after the first run.
        for (int i = 0; i < 100; ++i)
            patch->applyToPages();

        EXPECT_FALSE (patch->getPageScripts()[0]->keepResult);
        EXPECT_EQ (pluginModel.getPatternPool().size(), afterFirst);
        // The chord-seeded draws repeat, so every rerun gives the same result text.
        EXPECT_EQ (patch->getPageScripts()[0]->resultText, firstResult);
        EXPECT_EQ (activeTexts (*pluginModel.getPage (0)), "0|-|1|-|1|-|2|-|2|-|3|-|3|-|4|-");
    }
    EXPECT_EQ (pluginModel.getPatternPool().size(), before); // the scratch page's patterns leave with the patch
}

//==============================================================================
TEST_F (PatchPageScriptTest, ApplyToPagesPastesSectionsAndThePitchOnce)
{
    // Page 1's own swing differs from the section's 0.9, which shows that pasting keeps the page's
    // settings.
    pluginModel.getPage (1)->setSwing (0.66);
    const auto section = [this] (const juce::String& pattern, int pitch)
    {
        return "Page 1:\nPitch: " + juce::String (pitch)
               + "\nPreset data: " + presetData ({ pattern }, [] (PageModel& page) { page.setSwing (0.9); }) + "\n";
    };
    auto patch = makePatchFromText ("Name: two pages\n" + section ("1|1", 1) + section ("2|2", 2));
    // The current page is set to 5 to show that applying switches back to page 0.
    pluginModel.setCurrentPage (5, true);
    patch->applyToPages();

    EXPECT_EQ (activeTexts (*pluginModel.getPage (0)), "1|1");
    EXPECT_EQ (activeTexts (*pluginModel.getPage (1)), "2|2");
    // Only the first section's pitch is applied, as a shift on page 0; page 1's section pitch of 2
    // leaves it at 0.
    EXPECT_EQ (pluginModel.getPage (0)->getOctShift(), 1);
    EXPECT_EQ (pluginModel.getPage (1)->getOctShift(), 0);
    EXPECT_DOUBLE_EQ (pluginModel.getPage (1)->getSwing(), 0.66); // the page's own settings stay
    EXPECT_EQ (pluginModel.getCurrentPageIndex(), 0);
    EXPECT_TRUE (patch->pitchApplied);

    patch->applyToPages(); // within one generation the pitch is applied once
    EXPECT_EQ (pluginModel.getPage (0)->getOctShift(), 1);

    // Sections beyond the twelve pages are ignored.
    juce::String many ("Name: many\n");
    // Fourteen sections against twelve pages: section 11 lands on page 11, and section 12 is not
    // run, leaving its result empty.
    for (int i = 0; i < 14; ++i)
        many << section (juce::String (i), 0);
    auto manyPages = makePatchFromText (many);
    ASSERT_EQ (manyPages->getPageScripts().size(), 14);
    manyPages->applyToPages();
    EXPECT_EQ (activeTexts (*pluginModel.getPage (11)), "11");
    EXPECT_EQ (manyPages->getPageScripts()[12]->resultText, "");
}

TEST_F (PatchPageScriptTest, ApplyToPagesReadsAPageFile)
{
    const auto file = juce::File::createTempFile ("pge");
    PageModel source (pluginModel, 4713);
    source.getPattern (0)->setFromText ("4|4|4");
    source.getPattern (0)->setActive (1, true);
    // The page file is written in the stored page form, the same one the sections' preset data
    // carries.
    ASSERT_TRUE (file.replaceWithText (LoadSave::toDocumentText (*pluginModel.getLoadSave().writePageXml (source, 0, true))));

    const auto before = pageXml (*pluginModel.getPage (0));
    // A file name without its folder leaves page 0 exactly as it was.
    auto relative = makePatchFromText ("FromFile: " + file.getFileName());
    relative->applyToPages();
    EXPECT_EQ (pageXml (*pluginModel.getPage (0)), before);

    // The missing file is passed over, blank lines and surrounding spaces are ignored, and the
    // existing file fills page 0.
    auto patch = makePatchFromText ("FromFile: /nowhere.pge\n\n  FromFile: " + file.getFullPathName() + "  \n");
    pluginModel.setCurrentPage (3, true);
    patch->applyToPages();
    EXPECT_EQ (activeTexts (*pluginModel.getPage (0)), "4|4|4");
    EXPECT_EQ (pluginModel.getCurrentPageIndex(), 0);
    file.deleteFile();
}

TEST_F (PatchPageScriptTest, TagsFromGeneratedPagesComeFromTheTagGenerator)
{
    // The pages' own tag texts are not what counts: the generator reads the patterns.
    const auto page = [this] (const juce::String& pattern, const juce::String& tags)
    { return presetData ({ pattern }, [tags] (PageModel& p) { p.setTags (tags); }); };
    // The patch's own Tags line comes first, followed by tags derived from the generated patterns;
    // the pages' texts dark and rolling do not appear.
    auto patch = makePatchFromText ("Name: tagged\nTags: bass\nPage 1:\nPitch: 1\nPreset data: " + page ("0", "dark")
                                    + "\nPage 2:\nPreset data: " + page ("1|2|3|-", "rolling") + "\n");
    patch->addTagsFromGeneratedPages();
    EXPECT_EQ (patch->getTags(), juce::StringArray ({ "bass", "monophonic", "beatFocused", "legato", "monotonic", "stabs",
                                                      "syncopated", "melodic", "upwardMelody" }));
    // Reading the tags applies the patch to the pages: its pitch lands on page 0 and the current
    // page becomes 0.
    EXPECT_EQ (pluginModel.getPage (0)->getOctShift(), 1);
    EXPECT_EQ (pluginModel.getCurrentPageIndex(), 0);
}

//==============================================================================
TEST_F (PatchPageScriptTest, LibrarySectionsRunThroughTheLoader)
{
    // The DEFINE name stands in for the page data, and the two collection strings are both 15
    // characters long.
    generator.loadPatchLibraryFromText ("DEFINE presetBass: " + presetData ({ "0|-|-|-" }) + R"(
String for collection: psyBass, 0|-|#|-|0|-|0|-
String for collection: psyBass, 0|0|-|0|-|0|0|-
---
Name: psy bass
Page 1:
Preset data: presetBass
SelectJustOne
// only a comment
EndOfSelectJustOne
Action replaceWithRandomPatternFrom: psyBass, 42363
Action appendRandomPatternFrom: psyBass
Spawn collection: psyBass
---
)");
    // The library text yields two patches, and every one of them is run below.
    ASSERT_EQ (generator.getNumPatches(), 2);
    for (auto* patch : generator.getPatches())
    {
        const auto& page = runSection (*patch);
        const auto text = activeTexts (page);
        // Each entry is 15 characters, so an entry, one separator and another entry make 15 + 1 +
        // 15 = 31.
        EXPECT_EQ (text.length(), 31) << text; // one entry followed by another
        // Random picks from a collection leave the result kept.
        EXPECT_TRUE (patch->getPageScripts()[0]->keepResult);
    }
}

TEST_F (PatchPageScriptTest, HostileSectionsNeitherCrashNorHang)
{
    // Unfinished prefixes, NaN and infinities, the extremes of int, empty actions and stray
    // separators, each as its own statement.
    const juce::StringArray hostile = {
        "setTmpVarA: tmpVarAtmpVarAtmpVarAtmpVarAtmpVarAtmpVarAtmpVarAtmpVarAtmpVarAtmpVarA",
        "IfEventChordChange_(",
        "IfEventChordChange_(nan, inf, -inf, -1, 99999999999, -99999999999): Action setOctave: 1",
        "IfEventChordChange_(-1e300, 1e300, 1e300): Action setOctave: 1",
        "EventFilterMaxNumberOfEvents: -2147483648",
        "EventFilterProbability: nan",
        "IfMaximumNoteRunLength_<>=_considerStartingEmptySteps99999999999:",
        "IfNoteAverageBiggerThan_nan: Action setOctave: 1",
        "Action target: -2147483648",
        "Action target: 1",
        "setEventPosition: 2147483647, -2147483648",
        "Action copyPatternAreaToSlot: 1e300, -1e300, 2147483647",
        "Action pastePatternFromSlotToPosition: -2147483648, 1e300",
        "Action multiplyLengthUntilLength: 2147483647",
        "Action addValueToRndSeed: 2147483647",
        "Action pitchCurve: 99999999999, 1, 0, 1, 1e308, -1e308",
        "Action keepOnlyArea: nan, inf, 1",
        "Action setRndSource: RND_NAME",
        "Action :::",
        "Action ",
        "THEN THEN ` ``",
        "SelectJustOne",
    };
    juce::StringArray statements ("setTmpVarA: xxxxxxxxxx");
    // Forty lines that each replace tmpVarA with ten copies of itself; taken literally, the
    // ten-character start would grow tenfold on every line.
    for (int i = 0; i < 40; ++i)
        statements.add (hostile[0]);
    statements.addArray (hostile);

    auto patch = makePatch ("hostile", { "0|1|2|3" }, statements);
    // The run length, ticks per quarter and one event are pushed to the limits of int.
    patch->eventRunLength = std::numeric_limits<int>::max();
    patch->eventTicksPerQuarter = std::numeric_limits<int>::min();
    patch->chordEvents = { chordEvent (std::numeric_limits<int>::max(), std::numeric_limits<int>::min()), chordEvent (50, 0) };
    auto* section = patch->getPageScripts()[0];
    section->run();
    // Finishing with any result that carries the dwp1 prefix counts as a pass.
    EXPECT_TRUE (section->resultText.startsWith ("wkqsdwp1_"));
}
