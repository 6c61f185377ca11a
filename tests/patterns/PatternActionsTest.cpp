/*
 * Tests PatternActions, which edits the PatternModel given at construction, with a host pointer
 * and a seed that drives every random choice. Most edits take an area as two fractions of the
 * pattern's length, and the cases show how those fractions map to steps; lengths are held between
 * 1 and 512 steps. edited builds a pattern from text, runs one edit and returns the whole text,
 * and expectCases runs tables of such cases. The last test feeds random arguments, extremes and
 * nonsense among them, and requires that no pattern ever leaves its limits.
 */
#include "patterns/PatternActions.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using Edit = std::function<void (PatternActions&)>;

// A named edit with the pattern text before it and the text expected after it.
struct EditCase
{
    const char* name;
    const char* before;
    Edit edit;
    const char* after;
};

/** An active pattern read from text, edited once with the given seed; its text afterwards. */
juce::String edited (const juce::String& text, const Edit& edit, int seed = 42, int active = 1)
{
    // The pattern has no page and the actions no host.
    PatternModel pattern (text, nullptr);
    // Active by default, since some edits skip inactive patterns.
    pattern.setActive (active, false);
    PatternActions actions (nullptr, &pattern, seed);
    edit (actions);
    return pattern.toTextWhole();
}

void expectCases (std::initializer_list<EditCase> cases)
{
    // The case name is streamed so a failure shows which row broke.
    for (const auto& c : cases)
        EXPECT_EQ (edited (c.before, c.edit), juce::String (c.after)) << c.name;
}

juce::String repeated (const juce::String& token, int count)
{
    // count copies of token joined by "|", e.g. repeated ("0", 3) gives "0|0|0".
    juce::StringArray tokens;
    for (int i = 0; i < count; ++i)
        tokens.add (token);
    return tokens.joinIntoString ("|");
}
} // namespace

//==============================================================================
TEST (PatternActions, AreasOfAPattern)
{
    struct Case
    {
        double start, end;
        const char* after;
    };
    // Every step of the area is made a stop, so the text shows the area.
    const Case cases[] = {
        { 0.0, 1.0, "#|#|#|#|#|#|#|#|#|#|#|#|#|#|#|#" },  { 0.0, 0.5, "#|#|#|#|#|#|#|#|-|-|-|-|-|-|-|-" },
        { 0.5, 1.0, "-|-|-|-|-|-|-|-|#|#|#|#|#|#|#|#" },  { 0.25, 0.5, "-|-|-|-|#|#|#|#|-|-|-|-|-|-|-|-" },
        { 0.0, 0.0, "#|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-" },  { 0.5, 0.25, "-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-" },
        { -3.0, 9.0, "#|#|#|#|#|#|#|#|#|#|#|#|#|#|#|#" }, { NAN, 1.0, "-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-" },
    };
    // Over 16 steps, 0 … 0.5 covers steps 0 to 7 and 0.25 … 0.5 steps 4 to 7; an empty area 0 … 0
    // still holds step 0, a reversed area holds nothing, fractions outside 0 … 1 are cut to the
    // pattern and a NaN start leaves every step alone.
    for (const auto& c : cases)
    {
        PatternModel pattern (repeated ("-", 16), nullptr);
        PatternActions actions (nullptr, &pattern, 1);
        actions.setMaximumNoteLength (c.start, c.end, -20000); // makes every empty step of the area a stop
        EXPECT_EQ (pattern.toTextWhole(), c.after) << c.start << " " << c.end;
    }

    // In a one-step pattern any fraction maps to step 0, and clearArea with 1 puts a stop there.
    for (double fraction : { 0.0, 0.3, 1.0 })
        EXPECT_EQ (edited ("-", [&] (PatternActions& a) { a.clearArea (fraction, fraction, 1); }), "#") << fraction;
}

TEST (PatternActions, LengthAndLayout)
{
    // Until length 6 repeats and then cuts to exactly 6; until minimum 6 adds whole copies until
    // at least 6, giving 8. Shrinking by 2 merges each pair of steps, keeping the token in it
    // ("-|#" becomes "#"), and drops a step left over at the end. Rotating four steps by 5 moves
    // them by 1, and by int min by 0. Tripletizing turns 8 steps into 6.
    expectCases ({
        { "multiply by 3", "0|-|#|-", [] (PatternActions& a) { EXPECT_TRUE (a.multiplyLength (3)); }, "0|-|#|-|0|-|#|-|0|-|#|-" },
        { "multiply until length 6", "0|1|2|3", [] (PatternActions& a) { a.multiplyLengthUntilLength (6); }, "0|1|2|3|0|1" },
        { "multiply until minimum 6", "0|1|2|3", [] (PatternActions& a) { a.multiplyLengthUntilMinimumLength (6); },
          "0|1|2|3|0|1|2|3" },
        { "minimum already reached", "0|1|2|3", [] (PatternActions& a) { a.multiplyLengthUntilMinimumLength (3); }, "0|1|2|3" },
        { "set length", "0|1|2|3", [] (PatternActions& a) { EXPECT_TRUE (a.setPatternLength (2)); }, "0|1" },
        { "append", "0|-", [] (PatternActions& a) { EXPECT_TRUE (a.appendPatternText ("MODE_FULL_CHORD 1|2 ")); }, "0|-|1|2" },
        { "shrink by 2", "0|-|-|#|-|-|-|-", [] (PatternActions& a) { a.shrinkPatternByFactor (2); }, "0|#|-|-" },
        { "shrink drops the rest", "-|1|-|#|-", [] (PatternActions& a) { a.shrinkPatternByFactor (2); }, "1|#" },
        { "stretch by 2", "0|#", [] (PatternActions& a) { a.stretchPatternByFactor (2); }, "0|-|#|-" },
        { "stretch by 1", "0|#", [] (PatternActions& a) { a.stretchPatternByFactor (1); }, "0|#" },
        { "rotate by 1", "0|1|2|3", [] (PatternActions& a) { a.rotateSteps (1); }, "3|0|1|2" },
        { "rotate by -1", "0|1|2|3", [] (PatternActions& a) { a.rotateSteps (-1); }, "1|2|3|0" },
        { "rotate by 5", "0|1{a(100,2)}|2|3", [] (PatternActions& a) { a.rotateSteps (5); }, "3|0|1{a(100,2)}|2" },
        { "rotate by int min", "0|1|2|3", [] (PatternActions& a) { a.rotateSteps (std::numeric_limits<int>::min()); },
          "0|1|2|3" },
        { "tripletize", "0|-|-|1|2|-|#|-", [] (PatternActions& a) { a.tripletize(); }, "0|-|1|2|-|#" },
        { "tripletize keeps other lengths", "0|1|2", [] (PatternActions& a) { a.tripletize(); }, "0|1|2" },
    });

    PatternModel pattern ("0|-|-|1|2|-|#|-", nullptr);
    PatternActions actions (nullptr, &pattern, 0);
    // Tripletizing sets 32 ticks a step, and a second call leaves the text as it is.
    actions.tripletize();
    EXPECT_EQ (pattern.getTicksPerStep(), 32);
    actions.tripletize();
    EXPECT_EQ (pattern.toTextWhole(), "0|-|1|2|-|#");
}

TEST (PatternActions, StepLengthAndOctave)
{
    struct Case
    {
        int ticks;
        int triplet;
    };
    // makeTripletLength maps each note length to the value beside it, e.g. 24 to 32 and 12 to 16;
    // 48 and longer all give 64, while 2 and 16 stay.
    for (auto c : { Case{ 6, 8 }, Case{ 12, 16 }, Case{ 24, 32 }, Case{ 48, 64 }, Case{ 96, 64 }, Case{ 384, 64 }, Case{ 16, 16 },
                    Case{ 2, 2 }, Case{ 36, 16 } })
    {
        PatternModel pattern ("0", nullptr);
        pattern.setNoteLength (c.ticks);
        // A temporary PatternActions is enough for one call.
        PatternActions (nullptr, &pattern, 0).makeTripletLength();
        EXPECT_EQ (pattern.getNoteLength(), c.triplet) << c.ticks;
    }

    PatternModel pattern ("0", nullptr);
    PatternActions actions (nullptr, &pattern, 0);
    // The factors apply one after another to the same pattern: 24 × 2 = 48, × 0.01 = 0.48 held at
    // 2, × 1000 held at 384, then 192; NaN changes nothing, -1 gives 2 and 1e300 gives 384, so
    // lengths stay in 2 … 384.
    for (auto [factor, ticks] :
         { std::pair{ 2.0, 48 }, { 0.01, 2 }, { 1000.0, 384 }, { 0.5, 192 }, { NAN, 192 }, { -1.0, 2 }, { 1e300, 384 } })
    {
        actions.multiplyNoteLength (factor);
        EXPECT_EQ (pattern.getNoteLength(), ticks) << factor;
    }

    pattern.setOctShift (3);
    // 3 + 3 is held at 4 and a shift by int min at -4, while setOctave takes 7 as given.
    actions.shiftOctave (3);
    EXPECT_EQ (pattern.getOctShift(), 4);
    actions.shiftOctave (std::numeric_limits<int>::min());
    EXPECT_EQ (pattern.getOctShift(), -4);
    actions.setOctave (7);
    EXPECT_EQ (pattern.getOctShift(), 7);
}

TEST (PatternActions, LengthOperationsRefuseWhatDoesNotFit)
{
    // 200 one-note steps, against a limit of 512.
    const auto long200 = repeated ("0", 200);
    struct Case
    {
        const char* name;
        juce::String before;
        std::function<bool (PatternActions&)> edit;
    };
    const Case cases[] = {
        { "200 steps by 3", long200, [] (PatternActions& a) { return a.multiplyLength (3); } },
        { "factor 0", "0|1", [] (PatternActions& a) { return a.multiplyLength (0); } },
        { "factor -2", "0|1", [] (PatternActions& a) { return a.multiplyLength (-2); } },
        { "huge factor", "0|1", [] (PatternActions& a) { return a.multiplyLength (std::numeric_limits<int>::max()); } },
        { "length 513", "0|1", [] (PatternActions& a) { return a.setPatternLength (513); } },
        { "length 0", "0|1", [] (PatternActions& a) { return a.setPatternLength (0); } },
        { "until length 0", "0|1", [] (PatternActions& a) { return a.multiplyLengthUntilLength (0); } },
        { "append beyond 512", long200 + "|" + long200,
          [&] (PatternActions& a) { return a.appendPatternText (repeated ("1", 113)); } },
        { "append nothing", "0|1", [] (PatternActions& a) { return a.appendPatternText (""); } },
        { "append a header only", "0|1", [] (PatternActions& a) { return a.appendPatternText ("MODE_INPUT [[x]] "); } },
        { "shrink by 0", "0|1",
          [] (PatternActions& a)
          {
              // shrink and stretch return nothing, so the lambda returns false and only the
              // unchanged text is checked.
              a.shrinkPatternByFactor (0);
              return false;
          } },
        { "shrink by -3", "0|1",
          [] (PatternActions& a)
          {
              a.shrinkPatternByFactor (-3);
              return false;
          } },
        { "shrink below one step", "0|1",
          [] (PatternActions& a)
          {
              // Shrinking two steps by 3 would leave less than one step.
              a.shrinkPatternByFactor (3);
              return false;
          } },
        { "stretch beyond 512", long200,
          [] (PatternActions& a)
          {
              a.stretchPatternByFactor (3);
              return false;
          } },
        { "stretch by int max", "0|1",
          [] (PatternActions& a)
          {
              a.stretchPatternByFactor (std::numeric_limits<int>::max());
              return false;
          } },
    };
    // Each refused edit returns false and leaves the text: 600, 513 and 200 + 200 + 113 = 513
    // steps are over 512, and zero, negative or huge factors, an empty text and a header-only text
    // are refused too.
    for (const auto& c : cases)
    {
        PatternModel pattern (c.before, nullptr);
        pattern.setActive (1, false);
        PatternActions actions (nullptr, &pattern, 0);
        EXPECT_FALSE (c.edit (actions)) << c.name;
        EXPECT_EQ (pattern.toTextWhole(), c.before) << c.name;
    }

    // Inactive patterns keep their length.
    EXPECT_EQ (edited (
                   "0|-", [] (PatternActions& a) { EXPECT_FALSE (a.multiplyLength (2)); }, 0, 0),
               "0|-");
    // Appending to an inactive pattern is refused the same way.
    EXPECT_EQ (edited (
                   "0|-", [] (PatternActions& a) { EXPECT_FALSE (a.appendPatternText ("1")); }, 0, 0),
               "0|-");
}

// pasteRandomPatternAtPosition writes the text after or before the position, adding the last
// argument to its values (1 and 2 with 3 become 4 and 5). A stop goes after it only onto an empty
// step, wrapping to step 0 when the text reaches the end; a text that doesn't fit before the
// position, or a position outside the pattern, changes nothing.
TEST (PatternActions, PastingPatternTexts)
{
    // With mode 1 the source repeats over the area and the last argument is added to its values,
    // so 1 and 2 become 11 and 12; mode 0 writes one copy and leaves the rest, mode 2 empties the
    // rest, and from 0.2 of five steps the fill starts at step 1.
    expectCases ({
        { "fill repeating", "-|-|-|-|-", [] (PatternActions& a) { a.fillAreaWithRandomPatternFrom ("1|2", 0.0, 1.0, 1, 10); },
          "11|12|11|12|11" },
        { "fill leaving the rest", "5|5|5|5|5",
          [] (PatternActions& a) { a.fillAreaWithRandomPatternFrom ("MODE_FULL_CHORD 1|#", 0.0, 1.0, 0, 0); }, "1|#|5|5|5" },
        { "fill emptying the rest", "5|5|5|5|5",
          [] (PatternActions& a) { a.fillAreaWithRandomPatternFrom ("1|2", 0.0, 1.0, 2, 0); }, "1|2|-|-|-" },
        { "fill without area offset", "5|5|5|5|5",
          [] (PatternActions& a) { a.fillAreaWithRandomPatternFrom ("1", 0.2, 1.0, 1, 0); }, "5|1|1|1|1" },
        { "fill from an empty text", "5|5", [] (PatternActions& a) { a.fillAreaWithRandomPatternFrom ("", 0.0, 1.0, 1, 0); },
          "5|5" },
        { "paste after", "0|-|-|-|-|-", [] (PatternActions& a) { a.pasteRandomPatternAtPosition (2, "1|2", false, true, 0); },
          "0|-|1|2|#|-" },
        { "paste before", "0|-|-|-|-|-", [] (PatternActions& a) { a.pasteRandomPatternAtPosition (2, "1|2", true, false, 3); },
          "4|5|-|-|-|-" },
        { "paste up to the end, stop at the start", "-|-|-|-",
          [] (PatternActions& a) { a.pasteRandomPatternAtPosition (3, "1|2", false, true, 0); }, "#|-|-|1" },
        { "stop only on an empty step", "0|-|-|-|5",
          [] (PatternActions& a) { a.pasteRandomPatternAtPosition (2, "1|2", false, true, 0); }, "0|-|1|2|5" },
        { "paste before the start", "0|-|-", [] (PatternActions& a) { a.pasteRandomPatternAtPosition (1, "1|2", true, true, 0); },
          "0|-|-" },
        { "paste past the end", "0|-|-",
          [] (PatternActions& a) { a.pasteRandomPatternAtPosition (std::numeric_limits<int>::max(), "1", false, true, 0); },
          "0|-|-" },
        { "paste before int min", "0|-|-",
          [] (PatternActions& a) { a.pasteRandomPatternAtPosition (std::numeric_limits<int>::min(), "1", true, true, 0); },
          "0|-|-" },
    });
}

// stopFrom and removeNotesFrom act from a fraction to the end, here from step 1 of four. clearArea
// with 1 leaves a stop at the area's first step and empties the rest; with 0 it empties the steps
// but keeps their extradata. clearExtradataFrom (0.5) strips only step 1.
TEST (PatternActions, StopsAndNoteLengths)
{
    // limitNoteLength (2) stops a note two steps after it starts, and 0 changes nothing.
    // removeRepeatedStops keeps the first stop after a note; over five steps removeStopSymbols
    // from 0.5 clears steps 3 and 4. setMaximumNoteLength also turns an empty first step into a
    // stop, while setMinimumNoteLength moves a stop that comes too early and leaves an empty first
    // step alone.
    expectCases ({
        { "limit to 2", "0|-|-|-|-|-", [] (PatternActions& a) { a.limitNoteLength (2); }, "0|-|#|-|-|-" },
        { "limit from the start", "-|-|-|0|-", [] (PatternActions& a) { a.limitNoteLength (2); }, "-|-|#|0|-" },
        { "limit 0 does nothing", "0|-|-", [] (PatternActions& a) { a.limitNoteLength (0); }, "0|-|-" },
        { "repeated stops", "0|#|-|#|#|1|#", [] (PatternActions& a) { a.removeRepeatedStops(); }, "0|#|-|-|-|1|#" },
        { "remove stops", "0|#|-|#", [] (PatternActions& a) { a.removeStops(); }, "0|-|-|-" },
        { "remove stop symbols", "#|#|#|#|#", [] (PatternActions& a) { a.removeStopSymbols (0.5, 1.0); }, "#|#|#|-|-" },
        { "maximum 2", "0|-|-|-|-|-|1|-", [] (PatternActions& a) { a.setMaximumNoteLength (0.0, 1.0, 2); }, "0|-|#|-|-|-|1|-" },
        { "maximum stops an empty first step", "-|-|0|-", [] (PatternActions& a) { a.setMaximumNoteLength (0.0, 1.0, 1); },
          "#|-|0|#" },
        { "minimum 3", "0|#|-|-|-|-", [] (PatternActions& a) { a.setMinimumNoteLength (0.0, 1.0, 3); }, "0|-|-|#|-|-" },
        { "minimum keeps an empty first step", "-|0|#|-", [] (PatternActions& a) { a.setMinimumNoteLength (0.0, 1.0, 2); },
          "-|0|-|#" },
        { "stop from", "0|1{a(100,2)}|2|3", [] (PatternActions& a) { a.stopFrom (0.25); }, "0|#|#|#" },
        { "clear with a stop", "0|1|2|3|4|5|6|7", [] (PatternActions& a) { a.clearArea (0.5, 1.0, 1); }, "0|1|2|3|#|-|-|-" },
        { "clear keeps extradata", "0{a(100,2)}|1", [] (PatternActions& a) { a.clearArea (0.0, 1.0, 0); }, "-{a(100,2)}|-" },
        { "invert", "-|0|-|#", [] (PatternActions& a) { a.invertPattern (0.0, 1.0); }, "0|#|-|0" },
        { "remove notes from", "0|1{a(100,2)}|#|3", [] (PatternActions& a) { a.removeNotesFrom (0.25); }, "0|-|#|-" },
        { "clear extradata", "0{a(100,2)}|1{s(50)}", [] (PatternActions& a) { a.clearAllExtradata(); }, "0|1" },
        { "clear extradata from", "0{a(100,2)}|1{s(50)}", [] (PatternActions& a) { a.clearExtradataFrom (0.5); },
          "0{a(100,2)}|1" },
    });
}

TEST (PatternActions, ActiveOnlyOperationsSkipInactivePatterns)
{
    // Each edit must leave an inactive pattern exactly as it was.
    const Edit edits[] = {
        [] (PatternActions& a) { a.stopFrom (0.0); },
        [] (PatternActions& a) { a.removeNotesFrom (0.0); },
        [] (PatternActions& a) { a.thinOutNotes (0.0, 1.0, false); },
        [] (PatternActions& a) { a.clearExtradataFrom (0.0); },
        [] (PatternActions& a) { a.fillAreaWithRandomPatternFrom ("#", 0.0, 1.0, 1, 0); },
        [] (PatternActions& a) { a.pasteRandomPatternAtPosition (0, "#", false, true, 0); },
        [] (PatternActions& a) { a.changeSomeNotesRandomly (0.0, 1.0, 3, true, "none"); },
        [] (PatternActions& a) { a.pitchByUsingSlotData ("5", 1); },
        [] (PatternActions& a) { a.addSomeNotes (0.0, 1.0, 4, 1, 1, false); },
        [] (PatternActions& a) { a.addRandomNotes (0.0, 4, 1, 1, false, 1.0, 1.0); },
    };
    for (const auto& edit : edits)
        EXPECT_EQ (edited ("0{a(100,2)}|-|3|-|-|5", edit, 0, 0), "0{a(100,2)}|-|3|-|-|5");
}

// noteWalkAtEnd rewrites the area's last count notes by the mode in its fourth argument: 0 counts
// up from the first of them (3, 4, 5), 2 down from it, 3 down to the last note's value, 4 up from
// 0, 5 down to 0, 6 adds 1, 2, 3 and 7 subtracts them; mode 1 counts up to the last value, all
// four notes with count 10. Mode 8 changes no note and writes the text on the empty step after the
// area unless a stop is there.
TEST (PatternActions, NoteValues)
{
    // pitchNotes adds only to notes, never to stops, and is held at 9999. dontUseSameTriggerTwice
    // changes a value equal to the one before it: up by default, down with true, except 0, which
    // goes up to 1. With mode 4 a text fills an empty step before the first note, and a single
    // note stays as it is.
    expectCases ({
        { "pitch", "0|-|1|#|2", [] (PatternActions& a) { a.pitchNotes (0.0, 1.0, 3); }, "3|-|4|#|5" },
        { "pitch is limited", "9990|0", [] (PatternActions& a) { a.pitchNotes (0.0, 1.0, std::numeric_limits<int>::max()); },
          "9999|9999" },
        { "reset values", "3B|4B(2)", [] (PatternActions& a) { a.resetNoteValues (0.0, 1.0, false); }, "0B|0B(2)" },
        { "reset octaves too", "3B|4B(2)", [] (PatternActions& a) { a.resetNoteValues (0.0, 1.0, true); }, "0|0" },
        { "first note zero", "-|3|4", [] (PatternActions& a) { a.makeFirstNoteZero (0.0, 1.0); }, "-|0|4" },
        { "same trigger", "0|0|0", [] (PatternActions& a) { a.dontUseSameTriggerTwice (0.0, 1.0); }, "0|1|0" },
        { "same trigger downwards", "2|2", [] (PatternActions& a) { a.dontUseSameTriggerTwice (0.0, 1.0, true); }, "2|1" },
        { "same trigger 0 downwards", "0|0", [] (PatternActions& a) { a.dontUseSameTriggerTwice (0.0, 1.0, true); }, "0|1" },
        { "walk up to end", "5|0|0|2", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 3, 1); }, "5|0|1|2" },
        { "walk all", "5|0|0|2", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 10, 1); }, "-1|0|1|2" },
        { "walk up from start", "5|3|9|2", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 3, 0); }, "5|3|4|5" },
        { "walk down from start", "5|3|9|2", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 3, 2); }, "5|3|2|1" },
        { "walk down to end", "5|3|9|2", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 3, 3); }, "5|4|3|2" },
        { "walk from zero", "5|3|9|2", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 3, 4); }, "5|0|1|2" },
        { "walk to zero", "5|3|9|2", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 3, 5); }, "5|2|1|0" },
        { "walk adding", "5|3|9|2", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 3, 6); }, "5|4|11|5" },
        { "walk subtracting", "5|3|9|2", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 3, 7); }, "5|2|7|-1" },
        { "walk nothing with text", "5|3|-|-", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 0.5, 3, 8, "7"); }, "5|3|7|-" },
        { "walk text blocked by a stop", "5|3|#|-", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 0.7, 3, 8, "7"); },
          "5|3|#|-" },
        { "walk text at the start", "-|3|4|#", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 2, 4, "7"); }, "7|0|1|#" },
        { "walk single note", "-|3|-", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, 2, 4, "7"); }, "7|3|-" },
        { "walk negative count", "5|3", [] (PatternActions& a) { a.noteWalkAtEnd (0.0, 1.0, -4, 4); }, "5|3" },
        { "pitch curve", "0|0|0|0|0",
          [] (PatternActions& a) {
              a.pitchCurve (0.0, 1.0, 0, 0, { 0.0, 4.0 });
          },
          "0|0|1|2|3" },
        { "pitch curve truncates to zero", "0|0|0",
          [] (PatternActions& a) {
              // Curve values are cut toward zero: -1.5 becomes -1.
              a.pitchCurve (0.0, 1.0, 0, 0, { -1.5, -1.5 });
          },
          "-1|-1|-1" },
        { "pitch curve single step", "0|0|0",
          [] (PatternActions& a) {
              a.pitchCurve (0.0, 0.0, 1, 1, { 3.0, 9.0 });
          },
          "5|0|0" },
        { "pitch curve one point", "0|0", [] (PatternActions& a) { a.pitchCurve (0.0, 1.0, 0, 0, { 3.0 }); }, "0|0" },
        { "pitch strings", "5|5|5|5|5|5",
          [] (PatternActions& a)
          { a.changeNotesViaPitchStrings (0.0, 1.0, { "0|1|2" }, false, true, 64, true, false, true, false, true); },
          "0|1|2|0|1|2" },
        { "pitch strings without wrap", "5V(50)|5|5|5",
          [] (PatternActions& a)
          { a.changeNotesViaPitchStrings (0.0, 1.0, { "1B|#|2V(40)" }, false, false, 64, false, false, false, false, false); },
          "1B|2V(40)|0|0" },
        { "pitch strings adding, every two steps", "5|-|5|5|5",
          [] (PatternActions& a)
          { a.changeNotesViaPitchStrings (0.0, 1.0, { "1|2|3" }, true, false, 2, true, true, true, true, false); },
          "6|-|6|7|6" },
        { "pitch strings without tokens", "5|5",
          [] (PatternActions& a)
          { a.changeNotesViaPitchStrings (0.0, 1.0, { "#|-" }, false, true, 1, false, false, false, false, true); },
          "5|5" },
        { "slot data cycling", "0|0|0|0", [] (PatternActions& a) { a.pitchByUsingSlotData ("1|-|2", 1); }, "1|1|2|1" },
        { "slot data spread", "0|0|0|0", [] (PatternActions& a) { a.pitchByUsingSlotData ("[[x]] 1|2", 0); }, "1|1|2|0" },
        { "slot data from nothing", "0|0", [] (PatternActions& a) { a.pitchByUsingSlotData ("", 0); }, "0|0" },
    });
}

TEST (PatternActions, NoteStringsApplyTheirHeader)
{
    PatternModel pattern ("0|0|0", nullptr);
    PatternActions actions (nullptr, &pattern, 5);
    // The note string's header is applied to the pattern, mode 2 for MODE_FULL_CHORD and 12 ticks
    // a step for LENGTH_THIRTYSECOND; with a share of 1.0 every note takes the string's only note
    // token, 2B.
    actions.changeSomeNotesViaNoteString (0.0, 1.0, 1.0, "MODE_FULL_CHORD LENGTH_THIRTYSECOND #|2B|-");
    EXPECT_EQ (pattern.toTextWhole(), "2B|2B|2B");
    EXPECT_EQ (pattern.getMode(), 2);
    EXPECT_EQ (pattern.getTicksPerStep(), 12);
}

TEST (PatternActions, ScaleNamesAreResolved)
{
    TestPageHost host;
    // A scratch page gives the pattern a page with a scale to name.
    PageModel page (host, 424242);
    page.getScaleModel()->setScaleNumber (0);
    auto* pattern = page.getPattern (0);
    ASSERT_NE (pattern, nullptr);
    const auto before = pattern->toTextWhole();
    PatternActions actions (&host, pattern, 1);
    // Names come back trimmed, and currentScale becomes the page scale's name; here the pattern's
    // text is not changed.
    const auto names = actions.transformScaleTriggersFromScaleAtoB (" \"Major\" ", "currentScale ", 0);
    EXPECT_EQ (names[0], "\"Major\"");
    EXPECT_EQ (names[1], page.getScaleModel()->getScaleName());
    EXPECT_TRUE (names[1].isNotEmpty());
    EXPECT_EQ (pattern->toTextWhole(), before);
}

// multiplyVelocities is held at full velocity. multiplyVelocity from 0.5 of three steps touches
// only step 2 and holds -1 at 0. velocityCurve spreads its points over the area, 0, 0.5 and 1 on
// three steps; with the range 0.2 … 1 and multiplying on, the middle point 0.5 becomes 0.2 + 0.5 ×
// 0.8 = 0.6, times the step's 0.5 gives 0.3.
TEST (PatternActions, Velocities)
{
    // velocityRange maps the lowest velocity to the new low and the highest to the new high: 0.2
    // gives 0.5, the plain 0 at 1.0 gives 1.0, and 0.6, halfway between, gives 0.75. Equal
    // velocities all go to full. normalizeVelocities scales so the loudest is full, doubling 0.25
    // to 0.5, and leaves an all-silent pattern silent.
    expectCases ({
        { "range", "0V(20)|0V(60)|0", [] (PatternActions& a) { a.velocityRange (0.0, 1.0, 0.5, 1.0); }, "0V(50)|0V(75)|0" },
        { "range of equal velocities", "0V(70)|0V(70)", [] (PatternActions& a) { a.velocityRange (0.0, 1.0, 0.5, 1.0); }, "0|0" },
        { "normalize", "0V(25)|0V(50)", [] (PatternActions& a) { a.normalizeVelocities(); }, "0V(50)|0" },
        { "normalize at full", "0V(25)|0", [] (PatternActions& a) { a.normalizeVelocities(); }, "0V(25)|0" },
        { "normalize silence", "0V(0)|#", [] (PatternActions& a) { a.normalizeVelocities(); }, "0V(0)|#" },
        { "clean and normalize", "0V(50)|#|#", [] (PatternActions& a) { a.cleanStopsAndNormalizeVelocity(); }, "0|#|-" },
        { "multiply all", "0|0V(50)", [] (PatternActions& a) { a.multiplyVelocities (0.5); }, "0V(50)|0V(25)" },
        { "multiply all is limited", "0V(50)", [] (PatternActions& a) { a.multiplyVelocities (3.0); }, "0" },
        { "multiply area", "0|0|0", [] (PatternActions& a) { a.multiplyVelocity (0.5, 1.0, -1.0); }, "0|0|0V(0)" },
        { "reset", "0V(50)|1V(10)", [] (PatternActions& a) { a.resetVelocities(); }, "0|1" },
        { "remove changes", "0V(50)|1V(10)|2V(10)", [] (PatternActions& a) { a.removeVelocityChanges (0.5, 1.0); },
          "0V(50)|1V(10)|2" },
        { "curve", "0|0|0",
          [] (PatternActions& a) {
              a.velocityCurve (0.0, 1.0, 0.0, 1.0, false, 0, { 0.0, 1.0 });
          },
          "0V(0)|0V(50)|0" },
        { "curve multiplied", "0V(50)|0V(50)|0V(50)",
          [] (PatternActions& a) {
              a.velocityCurve (0.0, 1.0, 0.2, 1.0, true, 0, { 1.0, 0.5, 1.0 });
          },
          "0V(50)|0V(30)|0V(50)" },
        { "eased curve", "0|0|0|0|0",
          [] (PatternActions& a) {
              // The eased curve keeps 0, 0.5 and 1 at the ends and middle and bends the steps
              // between.
              a.velocityCurve (0.0, 1.0, 0.0, 1.0, false, 1, { 0.0, 1.0 });
          },
          "0V(0)|0V(14)|0V(50)|0V(85)|0" },
    });
}

TEST (PatternActions, StrumAndRandomChoices)
{
    // With true as last argument every seed gives strum 10 on both notes, so the result doesn't
    // depend on the seed.
    for (int seed : { 1, 2, 3, 42, -5 })
        EXPECT_EQ (edited (
                       "0S(5)|0S(5)", [] (PatternActions& a) { a.randomizeStrum (0.0, 1.0, 8, 12, true); }, seed),
                   "0S(10)|0S(10)");

    // A share below one note still changes one.
    for (int seed = 0; seed < 20; ++seed)
    {
        PatternModel pattern ("0|0|0", nullptr);
        // The changed note gets a value from 1 to 3 and the extradata given as last argument,
        // checked by its key a.
        PatternActions (nullptr, &pattern, seed).changeSomeNotes (0.0, 1.0, 0.1, 3, true, "{a(100,4)}");
        int changed = 0;
        for (int i = 0; i < 3; ++i)
        {
            const auto* step = pattern.getStep (i);
            if (step->getNoteValue() != 0)
            {
                ++changed;
                EXPECT_GE (step->getNoteValue(), 1);
                EXPECT_LE (step->getNoteValue(), 3);
                EXPECT_TRUE (step->hasExtradataKey ("a"));
            }
        }
        EXPECT_EQ (changed, 1) << seed;
    }

    // Added notes land on empty even steps, with values and velocities in their ranges.
    for (int seed = 0; seed < 20; ++seed)
    {
        PatternModel pattern ("0|-|-|-|-|-|-|-|#|-", nullptr);
        pattern.setActive (1, false);
        // Added notes have values 3 … 5 and velocities from 0.2 up to, but not including, 0.5; odd
        // step 1 stays empty and the stop at 8 stays.
        PatternActions (nullptr, &pattern, seed).addSomeNotes (0.0, 1.0, 10, 3, 5, true, 0.2, 0.5);
        EXPECT_EQ (pattern.toText (1, 1), "-");
        EXPECT_TRUE (pattern.getStep (8)->isStop());
        for (int i : { 2, 4, 6 })
        {
            const auto* step = pattern.getStep (i);
            ASSERT_TRUE (step->isNote()) << seed;
            EXPECT_GE (step->getNoteValue(), 3);
            EXPECT_LE (step->getNoteValue(), 5);
            EXPECT_GE (step->getVelocity(), 0.2);
            EXPECT_LT (step->getVelocity(), 0.5);
        }
    }

    // Note lengths of 2 to 3 steps after each note, the other stops removed.
    for (int seed = 0; seed < 20; ++seed)
    {
        PatternModel pattern ("0|-|#|-|-|-|1|-|-|-|-|-", nullptr);
        // The four accepted texts are the combinations of a 2- or 3-step length for each note.
        PatternActions (nullptr, &pattern, seed).randomizeNoteLengthInSteps (2, 3);
        const auto text = pattern.toTextWhole();
        EXPECT_TRUE (text == "0|-|#|-|-|-|1|-|#|-|-|-" || text == "0|-|-|#|-|-|1|-|-|#|-|-" || text == "0|-|#|-|-|-|1|-|-|#|-|-"
                     || text == "0|-|-|#|-|-|1|-|#|-|-|-")
            << text;
    }
}

TEST (PatternActions, SeededResultsMatchTheFrameworkGenerator)
{
    // Pins the exact outcome for seed 42.
    EXPECT_EQ (edited (
                   "0|1|2|3|4|5|6|7", [] (PatternActions& a) { a.reduceToMaximumAmountOfNotes (0.0, 1.0, 2, false); }, 42),
               "-|1|-|-|-|-|6|-");

    // The first draw below n of a fresh generator is the first raw draw scaled to n.
    for (int seed : { 0, 7, 42, 99990 })
    {
        juce::Random reference (seed);
        // The raw draw is read as 32 unsigned bits, times 8, shifted right by 32, which maps it
        // into 0 … 7; the step with that index is the one turned into a stop.
        const int expected = (int)(((juce::uint64) (juce::uint32)reference.nextInt() * 8u) >> 32);
        PatternModel pattern ("0|1|2|3|4|5|6|7", nullptr);
        // Reducing eight notes to seven removes exactly one, chosen by the first draw.
        PatternActions (nullptr, &pattern, seed).reduceToMaximumAmountOfNotes (0.0, 1.0, 7, true);
        EXPECT_TRUE (pattern.getStep (expected)->isStop()) << seed;
    }

    juce::Random random (3);
    // drawBelow returns 0 for bounds of 0 or less, yet each call still takes one draw: after two
    // such calls the generator is in step with one that drew twice.
    EXPECT_EQ (PatternActions::drawBelow (random, 0), 0);
    EXPECT_EQ (PatternActions::drawBelow (random, -5), 0);
    juce::Random second (3);
    second.nextInt();
    second.nextInt();
    EXPECT_EQ (random.nextInt(), second.nextInt());
}

TEST (PatternActions, EqualSeedsGiveEqualPatterns)
{
    const Edit edits[] = {
        [] (PatternActions& a) { a.randomizeNoteLength (0.0, 1.0, 1, 6); },
        [] (PatternActions& a) { a.reduceToMaximumAmountOfNotes (0.0, 1.0, 5, true); },
        [] (PatternActions& a) { a.thinOutNotes (0.0, 0.5, false); },
        [] (PatternActions& a) { a.changeSomeNotes (0.0, 1.0, 0.5, 4, false, "none"); },
        [] (PatternActions& a) { a.changeSomeNotesRandomly (0.2, 0.5, 0, false, "{s(50)}"); },
        [] (PatternActions& a) { a.changeSomeNotesViaNoteString (0.0, 1.0, 0.7, "1|2B|3|-"); },
        [] (PatternActions& a) {
            a.changeNotesViaPitchStrings (0.0, 1.0, { "1|2", "3|4|5", "6" }, false, true, 3, false, false, false, false, true);
        },
        [] (PatternActions& a) { a.addSomeNotes (0.0, 1.0, 6, -3, 9, false, 0.1, 1.0); },
        [] (PatternActions& a) { a.addRandomNotes (0.3, 6, 0, 4, true, 0.5, 0.9); },
        [] (PatternActions& a) { a.randomizeVelocity (0.0, 1.0, 0.6, 2); },
        [] (PatternActions& a) { a.randomizeVelocities (0.5, 0.8, 0.4, 0.8); },
        [] (PatternActions& a) { a.randomizeStrum (0.0, 1.0, -4, 4, false); },
    };
    const juce::String text = "0|-|3V(50)|#|1|-|-|2|5V(80)|-|0|#|-|4|1|-|2|2|-|-|7|-|0|-";
    // For each edit seed 1234 twice gives the same text and one of the next ten seeds must give
    // another; differing counts the edits where that happened, which must be all of them.
    int differing = 0;
    for (const auto& edit : edits)
    {
        const auto first = edited (text, edit, 1234);
        EXPECT_EQ (edited (text, edit, 1234), first);
        bool differs = false;
        for (int seed = 1235; seed < 1245 && ! differs; ++seed)
            differs = edited (text, edit, seed) != first;
        differing += differs ? 1 : 0;
        EXPECT_NE (edited (text, edit, -1), juce::String()); // a clock seed works as well
    }
    EXPECT_EQ (differing, (int)std::size (edits));

    PatternModel pattern (text, nullptr);
    PatternActions actions (nullptr, &pattern, 10);
    // The seed is added to, 10 + 5 = 15, and wraps past the top of int: max + 1 gives min.
    actions.addToRndSeed (5);
    EXPECT_EQ (actions.getRndSeed(), 15);
    actions.setRndSeed (std::numeric_limits<int>::max());
    actions.addToRndSeed (1);
    EXPECT_EQ (actions.getRndSeed(), std::numeric_limits<int>::min());
}

TEST (PatternActions, StepMessages)
{
    PatternModel pattern ("0V(50)|-|#", nullptr);
    PatternActions actions (nullptr, &pattern, 0);
    // Inverting turns the note in step 0 into a stop, its only message; resetting velocities sends
    // nothing more, and the empty step 1 sends nothing at all.
    MessageRecorder noteStep (*pattern.getStep (0));
    MessageRecorder emptyStep (*pattern.getStep (1));
    actions.invertPattern (0.0, 1.0);
    actions.resetVelocities();
    EXPECT_EQ (noteStep.take(), juce::StringArray ({ "setStopChange" }));
    EXPECT_EQ (emptyStep.take(), juce::StringArray());

    // Pitching by 0 and normalizing send nothing to step 0, which is now a stop.
    actions.pitchNotes (0.0, 1.0, 0);
    actions.normalizeVelocities();
    EXPECT_EQ (noteStep.take(), juce::StringArray());
}

//==============================================================================
namespace
{
/** Arguments as scripts may give them: ordinary values mixed with extremes and nonsense. */
struct ArgumentSource
{
    // A fixed seed makes every run draw the same arguments.
    juce::Random random{ 20240611 };

    int integer()
    {
        static const int extremes[] = {
            0, -1, 1, 2, 3, 16, 512, 513, -512, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()
        };
        // One draw in three is an extreme, such as 512, 513 or int max and min; the rest lie in
        // -20 … 20.
        return random.nextInt (3) == 0 ? extremes[random.nextInt ((int)std::size (extremes))] : random.nextInt (41) - 20;
    }

    double fraction()
    {
        static const double extremes[] = { 0.0, 1.0, 0.5, -0.5, 1.5, 1e300, -1e300, NAN, INFINITY, -INFINITY };
        // One draw in three is an extreme, NaN and infinities among them; the rest lie in -0.1 …
        // 1.1.
        return random.nextInt (3) == 0 ? extremes[random.nextInt ((int)std::size (extremes))] : random.nextDouble() * 1.2 - 0.1;
    }

    bool flag() { return random.nextBool(); }

    juce::String text()
    {
        // Empty and blank texts, separators only, headers, extreme numbers and tokens that aren't
        // steps.
        static const char* texts[] = { "",
                                       " ",
                                       "|",
                                       "|||",
                                       "#|-",
                                       "-",
                                       "MODE_FULL_CHORD",
                                       "[[ticksPerStep12]]",
                                       "SET_AS_CHILD 0|1",
                                       "0|1|#|-",
                                       "3B(2)V(50)S(4){a(100,2)}|-|7",
                                       "x|y|{|}",
                                       "2147483647|-2147483648B(2147483647)",
                                       "none",
                                       "{s(50)}",
                                       "currentScale" };
        return texts[random.nextInt ((int)std::size (texts))];
    }

    juce::String pattern()
    {
        static const char* tokens[] = { "-", "-", "#", "0", "1", "2", "5", "-3", "4B", "2V(30)", "1S(3)", "0{a(100,2)}" };
        juce::StringArray steps;
        // Mostly 1 … 24 steps, one time in ten up to 200.
        const int length = 1 + random.nextInt (random.nextInt (10) == 0 ? 200 : 24);
        for (int i = 0; i < length; ++i)
            steps.add (tokens[random.nextInt ((int)std::size (tokens))]);
        return steps.joinIntoString ("|");
    }

    juce::Array<double> points()
    {
        juce::Array<double> result;
        // Zero to four points scaled by 10, so curves also get too few points.
        for (int i = random.nextInt (5); --i >= 0;)
            result.add (fraction() * 10.0);
        return result;
    }
};
} // namespace

TEST (PatternActions, RandomArgumentsNeverBreakAPattern)
{
    ArgumentSource in;
    TestPageHost host;
    PageModel page (host, 424242);
    auto* pattern = page.getPattern (0);
    ASSERT_NE (pattern, nullptr);

    // Every edit with arguments drawn anew from in on each call.
    const std::function<void (PatternActions&)> operations[] = {
        [&] (PatternActions& a) { a.setPatternLength (in.integer()); },
        [&] (PatternActions& a) { a.multiplyLength (in.integer()); },
        [&] (PatternActions& a) { a.multiplyLengthUntilLength (in.integer()); },
        [&] (PatternActions& a) { a.multiplyLengthUntilMinimumLength (in.integer()); },
        [&] (PatternActions& a) { a.appendPatternText (in.text()); },
        [&] (PatternActions& a) { a.shrinkPatternByFactor (in.integer()); },
        [&] (PatternActions& a) { a.stretchPatternByFactor (in.integer()); },
        [&] (PatternActions& a) { a.rotateSteps (in.integer()); },
        [&] (PatternActions& a) { a.tripletize(); },
        [&] (PatternActions& a) { a.makeTripletLength(); },
        [&] (PatternActions& a) { a.multiplyNoteLength (in.fraction() * 4.0); },
        [&] (PatternActions& a) { a.setOctave (in.integer()); },
        [&] (PatternActions& a) { a.shiftOctave (in.integer()); },
        [&] (PatternActions& a)
        { a.fillAreaWithRandomPatternFrom (in.text(), in.fraction(), in.fraction(), in.integer(), in.integer()); },
        [&] (PatternActions& a) { a.pasteRandomPatternAtPosition (in.integer(), in.text(), in.flag(), in.flag(), in.integer()); },
        [&] (PatternActions& a) { a.removeRepeatedStops(); },
        [&] (PatternActions& a) { a.removeStops(); },
        [&] (PatternActions& a) { a.removeStopSymbols (in.fraction(), in.fraction()); },
        [&] (PatternActions& a) { a.limitNoteLength (in.integer()); },
        [&] (PatternActions& a) { a.setMinimumNoteLength (in.fraction(), in.fraction(), in.integer()); },
        [&] (PatternActions& a) { a.setMaximumNoteLength (in.fraction(), in.fraction(), in.integer()); },
        [&] (PatternActions& a) { a.randomizeNoteLength (in.fraction(), in.fraction(), in.integer(), in.integer()); },
        [&] (PatternActions& a) { a.randomizeNoteLengthInSteps (in.integer(), in.integer()); },
        [&] (PatternActions& a) { a.stopFrom (in.fraction()); },
        [&] (PatternActions& a) { a.clearArea (in.fraction(), in.fraction(), in.integer()); },
        [&] (PatternActions& a) { a.invertPattern (in.fraction(), in.fraction()); },
        [&] (PatternActions& a) { a.removeNotesFrom (in.fraction()); },
        [&] (PatternActions& a) { a.reduceToMaximumAmountOfNotes (in.fraction(), in.fraction(), in.integer(), in.flag()); },
        [&] (PatternActions& a) { a.thinOutNotes (in.fraction(), in.fraction() * 3.0, in.flag()); },
        [&] (PatternActions& a) { a.clearAllExtradata(); },
        [&] (PatternActions& a) { a.clearExtradataFrom (in.fraction()); },
        [&] (PatternActions& a) { a.pitchNotes (in.fraction(), in.fraction(), in.integer()); },
        [&] (PatternActions& a) { a.resetNoteValues (in.fraction(), in.fraction(), in.flag()); },
        [&] (PatternActions& a) { a.makeFirstNoteZero (in.fraction(), in.fraction()); },
        [&] (PatternActions& a) { a.dontUseSameTriggerTwice (in.fraction(), in.fraction(), in.flag()); },
        [&] (PatternActions& a) { a.noteWalkAtEnd (in.fraction(), in.fraction(), in.integer(), in.integer(), in.text()); },
        [&] (PatternActions& a) { a.pitchCurve (in.fraction(), in.fraction(), in.integer(), in.integer(), in.points()); },
        [&] (PatternActions& a)
        { a.changeSomeNotes (in.fraction(), in.fraction(), in.fraction() * 3.0, in.integer(), in.flag(), in.text()); },
        [&] (PatternActions& a)
        { a.changeSomeNotesRandomly (in.fraction(), in.fraction() * 3.0, in.integer(), in.flag(), in.text()); },
        [&] (PatternActions& a) { a.changeSomeNotesViaNoteString (in.fraction(), in.fraction(), in.fraction(), in.text()); },
        [&] (PatternActions& a)
        {
            juce::StringArray strings;
            for (int i = in.random.nextInt (3); --i >= 0;)
                strings.add (in.text());
            a.changeNotesViaPitchStrings (in.fraction(), in.fraction(), strings, in.flag(), in.flag(), in.integer(), in.flag(),
                                          in.flag(), in.flag(), in.flag(), in.flag());
        },
        [&] (PatternActions& a) { a.pitchByUsingSlotData (in.text(), in.integer()); },
        [&] (PatternActions& a) { a.transformScaleTriggersFromScaleAtoB (in.text(), in.text(), in.integer()); },
        [&] (PatternActions& a)
        {
            a.addSomeNotes (in.fraction(), in.fraction(), in.integer(), in.integer(), in.integer(), in.flag(), in.fraction(),
                            in.fraction());
        },
        [&] (PatternActions& a)
        { a.addRandomNotes (in.fraction(), in.integer(), in.integer(), in.integer(), in.flag(), in.fraction(), in.fraction()); },
        [&] (PatternActions& a) { a.resetVelocities(); },
        [&] (PatternActions& a) { a.removeVelocityChanges (in.fraction(), in.fraction()); },
        [&] (PatternActions& a) { a.multiplyVelocities (in.fraction() * 3.0); },
        [&] (PatternActions& a) { a.multiplyVelocity (in.fraction(), in.fraction(), in.fraction() * 3.0); },
        [&] (PatternActions& a) { a.normalizeVelocities(); },
        [&] (PatternActions& a) { a.cleanStopsAndNormalizeVelocity(); },
        [&] (PatternActions& a) { a.velocityRange (in.fraction(), in.fraction(), in.fraction(), in.fraction()); },
        [&] (PatternActions& a)
        { a.velocityCurve (in.fraction(), in.fraction(), in.fraction(), in.fraction(), in.flag(), in.integer(), in.points()); },
        [&] (PatternActions& a) { a.randomizeVelocity (in.fraction(), in.fraction(), in.fraction(), in.integer()); },
        [&] (PatternActions& a) { a.randomizeVelocities (in.fraction(), in.fraction(), in.fraction(), in.fraction()); },
        [&] (PatternActions& a) { a.randomizeStrum (in.fraction(), in.fraction(), in.integer(), in.integer(), in.flag()); },
    };
    constexpr int numOperations = (int)std::size (operations);

    for (int round = 0; round < 4000; ++round)
    {
        // A new random pattern each round, active seven times in eight, edited by actions with a
        // random seed.
        pattern->setFromText (in.pattern());
        pattern->setActive (in.random.nextInt (8) == 0 ? 0 : 1, false);
        PatternActions actions (&host, pattern, in.integer());
        const int first = in.random.nextInt (numOperations);
        for (int k = 0; k < 3; ++k)
        {
            // The first operation of a round is drawn before the loop; the next two are drawn
            // here.
            const int index = k == 0 ? first : in.random.nextInt (numOperations);
            operations[index](actions);
            // Each operation also runs on actions without a pattern, with freshly drawn arguments,
            // and must simply return.
            PatternActions withoutPattern (&host, nullptr, 1);
            operations[index](withoutPattern);

            // After every operation the pattern must hold 1 … maxSteps steps and each note must
            // stay inside its limits.
            ASSERT_GE (pattern->getLength(), 1) << index;
            ASSERT_LE (pattern->getLength(), PatternModel::maxSteps) << index;
            for (int i = 0; i < pattern->getLength(); ++i)
            {
                const auto* step = pattern->getStep (i);
                if (! step->isNote())
                    continue;
                // Widened to 64 bits before abs, since the absolute value of int min doesn't fit
                // in an int.
                ASSERT_LE (std::abs ((juce::int64)step->getNoteValue()), PatternActions::noteValueLimit)
                    << index << " " << pattern->toTextWhole();
                ASSERT_LE (std::abs ((juce::int64)step->getOctaveShift()), PatternActions::octaveLimit) << index;
                ASSERT_LE (std::abs (step->getStrum()), 10) << index;
                ASSERT_TRUE (step->getVelocity() >= 0.0 && step->getVelocity() <= 1.0) << index << " " << step->getVelocity();
            }
        }
    }
}
