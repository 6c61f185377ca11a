/*
 * Tests PatternModel, a pattern of steps read from "|"-separated text that may start with header
 * tokens. The tests cover defaults, header parsing, the 512-step cap, pasting, length changes,
 * clamped text export, note statistics, reset and change messages, chord-change action lookup,
 * own-note handling, scratch pages and broken UTF-8. Patterns built with a null second argument
 * stand alone. Tests that need page or host context get the pattern from a PageModel on a
 * TestPageHost. MessageRecorder collects the names of the pattern's messages, and each take()
 * returns what has arrived since the previous take.
 */
#include "patterns/PatternModel.h"
#include "patterns/PageModel.h"
#include "patterns/TestPageHost.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

TEST (PatternModel, NewPatternDefaults)
{
    // The default text gives four steps, as the asserted text shows, and the defaults below are
    // what reset() restores later.
    PatternModel pattern (PatternModel::defaultText, nullptr);
    EXPECT_EQ (pattern.getLength(), 4);
    EXPECT_EQ (pattern.toTextWhole(), "0|-|-|-");
    EXPECT_EQ (pattern.getWeight(), 10);
    EXPECT_EQ (pattern.isActive(), 0);
    EXPECT_EQ (pattern.getMode(), 1);
    EXPECT_EQ (pattern.getTicksPerStep(), 24);
    EXPECT_EQ (pattern.getChannel(), 1);
    EXPECT_DOUBLE_EQ (pattern.getGate(), 1.0);
    EXPECT_TRUE (pattern.getEditStep().isNote());
}

TEST (PatternModel, TextsWithHeaders)
{
    struct Case
    {
        const char* text;
        const char* steps;
        int mode;
        int inputSource;
        int ticksPerStep;
    };
    // A later mode token wins over an earlier one, so "MODE_INPUT MODE_FULL_CHORD" ends in mode 2.
    // "[[ticksPerStep48]]" leaves 24 ticks while LENGTH_THIRTYSECOND gives 12. A trailing "|" adds
    // a "0" step, and empty text still leaves one step.
    const Case cases[] = {
        { "MODE_FULL_CHORD 0|-|1|-", "0|-|1|-", 2, 0, 24 },
        { "SET_AS_CHILD [[ticksPerStep12]] 0|#", "0|#", 1, -1, 12 },
        { "[[ticksPerStep48]] 0|-", "0|-", 1, 0, 24 },
        { "LENGTH_THIRTYSECOND 0|-", "0|-", 1, 0, 12 },
        { "MODE_INPUT MODE_FULL_CHORD 0", "0", 2, 0, 24 },
        { "0{a(100,2)}|-|-|#", "0{a(100,2)}|-|-|#", 1, 0, 24 },
        { "0|", "0|0", 1, 0, 24 },
        { "", "0", 1, 0, 24 },
    };
    for (const auto& c : cases)
    {
        // Each case starts from a fresh four-step pattern, so the asserted text shows that
        // setFromText replaces the steps rather than merging them.
        PatternModel pattern ("0|-|-|-", nullptr);
        pattern.setFromText (c.text);
        EXPECT_EQ (pattern.getMode(), c.mode) << c.text;
        EXPECT_EQ (pattern.getInputSource(), c.inputSource) << c.text;
        EXPECT_EQ (pattern.getTicksPerStep(), c.ticksPerStep) << c.text;
        EXPECT_EQ (pattern.toTextWhole(), c.steps) << c.text;
    }
}

TEST (PatternModel, LongTextsAreCutAt512Steps)
{
    juce::StringArray tokens;
    // There are 600 tokens cycling through 0 to 6. Only the first 512 are kept, so step 511 holds
    // 511 % 7 = 0.
    for (int i = 0; i < 600; ++i)
        tokens.add (juce::String (i % 7));
    PatternModel pattern (tokens.joinIntoString ("|"), nullptr);
    EXPECT_EQ (pattern.getLength(), 512);
    EXPECT_EQ (pattern.getSteps().size(), 512);
    EXPECT_EQ (pattern.getStep (511)->getNoteValue(), 511 % 7);

    // A paste near the end stops at step 512 instead of growing the pattern. A paste at -3 drops
    // its first three tokens, so "4|5" land on steps 0 and 1.
    pattern.pasteTextAt (510, tokens.joinIntoString ("|"), false);
    pattern.pasteTextAt (-3, "1|2|3|4|5", false);
    EXPECT_EQ (pattern.getSteps().size(), 512);
    EXPECT_EQ (pattern.toText (0, 2), "4|5");
}

TEST (PatternModel, PasteKeepsTheLength)
{
    PatternModel pattern ("0|-|-|-", nullptr);
    pattern.setMode (2);
    // Pasting three steps at 2 into four steps writes only two of them, so the length stays 4.
    // With the last argument false the MODE_INPUT header is ignored; with it true the header sets
    // mode 1.
    pattern.pasteTextAt (2, "MODE_INPUT 1|2|3", false);
    EXPECT_EQ (pattern.toTextWhole(), "0|-|1|2");
    EXPECT_EQ (pattern.getMode(), 2);
    pattern.pasteTextAt (0, "MODE_INPUT 5", true);
    EXPECT_EQ (pattern.getMode(), 1);
}

TEST (PatternModel, SetLength)
{
    struct Case
    {
        const char* start;
        std::vector<int> lengths;
        const char* result;
    };
    // Growing to a multiple of the length repeats the steps ("0|-|1|#" to 8). Any other growth
    // pads with "-". Shrinking drops steps for good: 4 to 2 to 4 repeats only the two kept. Length
    // 0 keeps one step.
    const Case cases[] = {
        { "0|-|1|#", { 8 }, "0|-|1|#|0|-|1|#" },
        { "0|-|1|#", { 6 }, "0|-|1|#|-|-" },
        { "0{a(100,2)}|1|2{s(50)}|3", { 2, 4 }, "0{a(100,2)}|1|0{a(100,2)}|1" },
        { "0|1|2|3", { 2, 3 }, "0|1|-" },
        { "0|1", { 0 }, "0" },
        { "5", { 3 }, "5|-|-" },
    };
    for (const auto& c : cases)
    {
        PatternModel pattern (c.start, nullptr);
        for (auto n : c.lengths)
            pattern.setLength (n);
        EXPECT_EQ (pattern.toTextWhole(), c.result) << c.start;
    }

    PatternModel pattern ("0", nullptr);
    // Lengths are clamped to 1 … 512.
    pattern.setLength (1000);
    EXPECT_EQ (pattern.getLength(), 512);
    pattern.setLength (-5);
    EXPECT_EQ (pattern.getLength(), 1);

    pattern.setLength (400);
    pattern.setDisplayStepOffset (300);
    // Shrinking the length to 100 pulls a display offset of 300 down to 96. A direct set of 600
    // afterwards ends at 496.
    pattern.setLength (100);
    EXPECT_EQ (pattern.getDisplayStepOffset(), 96);
    pattern.setDisplayStepOffset (600);
    EXPECT_EQ (pattern.getDisplayStepOffset(), 496);
}

TEST (PatternModel, ToTextLimitsItsRange)
{
    PatternModel pattern ("0|1|2|3", nullptr);
    // A start past the end reads the last step, a negative start reads from 0, and a negative
    // count gives empty text.
    EXPECT_EQ (pattern.toText (10, 4), "3");
    EXPECT_EQ (pattern.toText (1, 2), "1|2");
    EXPECT_EQ (pattern.toText (-4, 2), "0|1");
    EXPECT_EQ (pattern.toText (0, -1), "");
}

TEST (PatternModel, Statistics)
{
    PatternModel runs ("-|0|-|-", nullptr);
    // With true the run wraps around: the three trailing "-" steps join the note at step 0 through
    // the leading "-", giving 4 instead of 3.
    EXPECT_EQ (runs.getMaxNoteRunLength (true), 4);
    EXPECT_EQ (runs.getMaxNoteRunLength (false), 3);
    PatternModel stopped ("0|#|-|-", nullptr);
    // A "#" stop step ends the run at once.
    EXPECT_EQ (stopped.getMaxNoteRunLength (true), 1);
    EXPECT_EQ (stopped.getMaxNoteRunLength (false), 1);
    EXPECT_TRUE (stopped.hasStopStep());
    PatternModel none ("-|-", nullptr);
    EXPECT_EQ (none.getMaxNoteRunLength (true), 0);
    // With no notes, the velocity statistics report 1.0 and 0.01 and the average reports 0.
    EXPECT_DOUBLE_EQ (none.getMaxNoteVelocity(), 1.0);
    EXPECT_DOUBLE_EQ (none.getMinNoteVelocity(), 0.01);
    EXPECT_DOUBLE_EQ (none.getAverageNoteValue(), 0.0);

    PatternModel notes ("2V(50)|-|-4|7V(80)|-|#|1|-", nullptr);
    EXPECT_EQ (notes.getMaxNoteValue(), 7);
    EXPECT_EQ (notes.getMinNoteValue(), -4);
    // The notes are 2, -4, 7 and 1, so (2 - 4 + 7 + 1) / 4 = 1.5. V(50) gives the minimum velocity
    // of 0.5.
    EXPECT_DOUBLE_EQ (notes.getAverageNoteValue(), 1.5);
    EXPECT_DOUBLE_EQ (notes.getMaxNoteVelocity(), 1.0);
    EXPECT_DOUBLE_EQ (notes.getMinNoteVelocity(), 0.5);
    // From half of the 8 steps, that is step 4 on, only the note on step 6 counts.
    EXPECT_EQ (notes.countNotesFrom (0.5), 1);
    EXPECT_EQ (notes.countEmptyStepsFrom (0.0, false), 3);
    EXPECT_EQ (notes.countEmptyStepsFrom (0.0, true), 1);
    EXPECT_FALSE (notes.hasNoNotesOnOddSteps (0.0));
    // From step 4, the odd steps 5 ("#") and 7 ("-") hold no note. From step 0, step 3 holds the
    // note 7.
    EXPECT_TRUE (notes.hasNoNotesOnOddSteps (0.5));
}

TEST (PatternModel, ResetAndMessages)
{
    PatternModel pattern ("0|1|2|3|4|5", nullptr);
    pattern.setActive (1, true);
    pattern.setWeight (30);
    pattern.getInputTransformer()->setFromText ("6,0,0,0,0,0,0_");
    MessageRecorder recorder (pattern);
    recorder.take(); // the transformer's message reaches the pattern only now
    // Setting the same weight again sends no message.
    pattern.setWeight (30);
    EXPECT_TRUE (recorder.take().isEmpty());

    pattern.setChannel (3);
    // A channel change is reported as an input-source change.
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "inputSourceChange" }));

    pattern.reset (false, true);
    EXPECT_EQ (pattern.toTextWhole(), "0|-|-|-");
    EXPECT_EQ (pattern.getWeight(), 10);
    EXPECT_EQ (pattern.isActive(), 0);
    EXPECT_EQ (pattern.getChannel(), 1);
    EXPECT_EQ (pattern.getHasBeenTouched(), 0);
    EXPECT_EQ (pattern.getInputTransformer()->getText(), "");
    EXPECT_TRUE (recorder.take().contains ("setInputTransformerValues"));
}

TEST (PatternModel, ChordChangeActions)
{
    TestPageHost host;
    PageModel page (host, 0);
    auto* pattern = page.getPattern (0);
    struct Case
    {
        int own, ofPage, ofInstance, applies;
    };
    // The pattern's own non-zero action wins, else the page's, else the host transformer's, else
    // 0.
    const Case cases[] = { { 1000, 1001, 1003, 1000 }, { 0, 1001, 1003, 1001 }, { 0, 0, 1003, 1003 }, { 0, 0, 0, 0 } };
    for (const auto& c : cases)
    {
        pattern->getInputTransformer()->setChordChangeAction (c.own);
        page.getInputTransformer()->setChordChangeAction (c.ofPage);
        host.transformer.setChordChangeAction (c.ofInstance);
        EXPECT_EQ (pattern->getChordChangeAction(), c.applies);
    }

    auto& edit = pattern->getEditStep();
    // The extra data on the edit step shows that action 1000 clears it.
    edit.setExtradataKey ("a", { 100, 2 });
    host.transformer.setChordChangeAction (1000);
    EXPECT_TRUE (pattern->applyChordChangeAction()->isStop());
    EXPECT_FALSE (edit.hasExtradata());
    host.transformer.setChordChangeAction (1001);
    EXPECT_TRUE (pattern->applyChordChangeAction()->isNote());
    host.transformer.setChordChangeAction (1003);
    EXPECT_TRUE (pattern->applyChordChangeAction()->isStopNonChordNotes());
    host.transformer.setChordChangeAction (1002);
    EXPECT_TRUE (pattern->applyChordChangeAction()->isStopNonChordNotes());

    pattern->getStep (1)->setFromText ("7B");
    // Index 5 on four steps reads step 1 (5 % 4). After the call the edit step reads "7B", the
    // text of that step.
    EXPECT_EQ (pattern->getStep (5, true)->getNoteValue(), 7);
    EXPECT_EQ (edit.toText(), "7B");
}

TEST (PatternModel, OwnNoteHandling)
{
    TestPageHost host;
    PageModel page (host, 0);
    auto* pattern = page.getPattern (0);
    // Mode 3 needs own handling, and so does mode 2 with a transformer set, until the page's
    // trigger type becomes 0. An "m" extra-data step then brings the need back.
    EXPECT_FALSE (pattern->needsOwnNoteHandling());
    pattern->setMode (3);
    EXPECT_TRUE (pattern->needsOwnNoteHandling());
    pattern->setMode (2);
    pattern->getInputTransformer()->setFromText ("6,0,0,0,0,0,0_");
    EXPECT_TRUE (pattern->needsOwnNoteHandling());
    page.setPatternTriggerType (0);
    EXPECT_FALSE (pattern->needsOwnNoteHandling());
    pattern->setFromText ("0{m(100,70)}");
    EXPECT_TRUE (pattern->needsOwnNoteHandling());
}

TEST (PatternModel, SilentPageGivesNoEngineNotice)
{
    TestPageHost host;
    // On the page numbered 1234, activation, input-source and channel changes reach neither the
    // host nor the recorder.
    PageModel scratch (host, 1234);
    auto* pattern = scratch.getPattern (0);
    MessageRecorder recorder (*pattern);
    pattern->setActive (1, true);
    pattern->setInputSource (-1);
    pattern->setChannel (2);
    EXPECT_EQ (host.releases, 0);
    EXPECT_EQ (host.finishes, 0);
    EXPECT_TRUE (recorder.take().isEmpty());

    PageModel real (host, 3);
    // On a regular page, deactivating sends one release and one finish to the host and clears the
    // touched flag.
    real.getPattern (0)->setActive (1, false);
    EXPECT_EQ (host.releases, 1);
    EXPECT_EQ (host.finishes, 1);
    EXPECT_EQ (real.getPattern (0)->getHasBeenTouched(), 0);
}

TEST (PatternModel, BrokenUtf8TextsReadTheirAsciiPart)
{
    const char bytes[] = { 'M', 'O', 'D', 'E', '_', 'F',    'U',    'L', 'L', '_', 'C',    'H', 'O',
                           'R', 'D', ' ', '0', '|', '\xff', '\xff', '1', '|', '#', '\xc3', 0 };
    // The invalid bytes between tokens are dropped, so the header and "0|1|#" still read.
    const auto text = juce::String::fromUTF8 (bytes);
    PatternModel pattern (text, nullptr);
    EXPECT_EQ (pattern.getMode(), 2);
    EXPECT_EQ (pattern.toTextWhole(), "0|1|#");

    StepData step (juce::String::fromUTF8 ("3B(2)\xff"), 0, nullptr, false);
    EXPECT_TRUE (step.isNote());
    EXPECT_EQ (step.getOctaveShift(), 2);
    InputTransformer transformer;
    // An invalid byte inside a transformer field leaves that field empty and keeps the others.
    transformer.setFromText (juce::String::fromUTF8 ("6,\xf0,0_"));
    EXPECT_EQ (transformer.getText(), "6,,0_");
}
