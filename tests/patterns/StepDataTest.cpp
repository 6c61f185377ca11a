/*
 * Tests the step token format and the messages a step sends. A StepData is built from a token, an
 * index, a null pointer and a flag that, when true, keeps the step from sending messages. toText
 * writes the token back in a normal form, and reading that form again must give the same text.
 * Further tests cover velocity to MIDI conversion, the special m codes, which setters report and
 * how often, silent steps on some pages, and copying a whole step or its extradata.
 */
#include "patterns/StepData.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST (StepData, TokensWriteBack)
{
    struct Case
    {
        const char* token;
        const char* written;
    };
    // Velocity 100 is left out and so is V(-5), while V(29) and V(150) stay. Unreadable or
    // unfinished tokens fall back to "0", and an overlong number stops at 2147483647. Extradata
    // entries with a first value of 0, no values or an unknown key are dropped, and an unreadable
    // second value becomes 0. Entries are written in a fixed key order (s before a; m, g, r, a),
    // not in the order typed.
    const Case cases[] = {
        { "0", "0" },
        { "-3B(-1)V(50)S(-4){a(100,2)}", "-3B(-1)V(50)S(-4){a(100,2)}" },
        { "0V(100)", "0" },
        { "2V7", "2V(78)" },
        { "5B(3)", "5B(3)" },
        { "1B(-7)", "1B(-7)" },
        { "-1B", "-1B" },
        { "0BV(86)", "0BV(86)" },
        { "1B(2)", "1B(2)" },
        { "0V(84){a(100,5)}", "0V(84){a(100,5)}" },
        { "-1B{a(100,3)}", "-1B{a(100,3)}" },
        { "B", "0B" },
        { "#{-(50)}", "#{-(50)}" },
        { "-", "-" },
        { "", "0" },
        { "  7  ", "7" },
        { "garbage", "0" },
        { "B(x)", "0B" },
        { "3V(-5)", "3" },
        { "3V(29)", "3V(29)" },
        { "3V(150)", "3V(150)" },
        { "3S(abc)", "3" },
        { "3V(", "0" },
        { "99999999999999", "2147483647" },
        { "0{a(0,4)}", "0" },
        { "0{a(,4)}", "0" },
        { "0{a()}", "0" },
        { "0{z(100)}", "0" },
        { "0{a(100,4)s(50)}", "0{s(50)a(100,4)}" },
        { "0V(120){g(100)}", "0V(120){g(100)}" },
        { "0{a(100,4)r(50)g(100)m(100,36)}", "0{m(100,36)g(100)r(50)a(100,4)}" },
        { "0{g(0)}", "0" },
        { "0{ a(100, x) }", "0{a(100,0)}" },
        { "0{a(100", "0" },
    };
    for (const auto& c : cases)
    {
        StepData step (c.token, 0, nullptr, false);
        EXPECT_EQ (step.toText(), c.written) << "token " << c.token;
        // Reading the written text again must give the same text, so a loaded and saved step does
        // not drift.
        StepData again (step.toText(), 0, nullptr, false);
        EXPECT_EQ (again.toText(), step.toText()) << "second round of " << c.token;
    }
}

TEST (StepData, FieldsOfAToken)
{
    StepData step ("-3B(-1)V(50)S(-4){a(100,2)}", 0, nullptr, false);
    EXPECT_TRUE (step.isNote());
    // Type 2 goes with a note step, while a step set by setStopNonChordNotes reads 1 in the type
    // test below.
    EXPECT_EQ (step.getStepType(), 2);
    EXPECT_EQ (step.getNoteValue(), -3);
    EXPECT_EQ (step.getOctaveShift(), -1);
    // V(50) reads back as 0.5, so the text holds the velocity in hundredths.
    EXPECT_DOUBLE_EQ (step.getVelocity(), 0.5);
    EXPECT_EQ (step.getStrum(), -4);
    EXPECT_EQ (step.getExtradataValues ("a"), ints ({ 100, 2 }));

    // A stop token replaces the type and the extradata, which now holds only the "-" entry.
    step.setFromText ("#{-(50)}");
    EXPECT_TRUE (step.isStop());
    EXPECT_EQ (step.getNoteValue(), -3); // note fields are kept
    EXPECT_EQ (step.getExtradataValues ("-"), ints ({ 50 }));

    // An entry with an empty list keeps its key: hasExtradataKey is true with no values, even
    // though the written text drops such an entry.
    step.setFromText ("0{a()}");
    EXPECT_TRUE (step.hasExtradataKey ("a"));
    EXPECT_TRUE (step.getExtradataValues ("a").isEmpty());

    // 0.999 is written as V(99), so the text truncates rather than rounds; rounding would give
    // 100, which is left out.
    step.setVelocity (0.999);
    EXPECT_EQ (step.toText(), "0V(99)");
}

TEST (StepData, VelocityToMidi)
{
    struct Case
    {
        double velocity;
        int scale;
        int midi;
    };
    // 0.5 x 127 = 63.5 gives 63. 1.5 x 100 = 150 and 2.02 x 127 both clamp to 127. Zero or
    // negative velocities give 1, never 0.
    const Case cases[] = { { 1.0, 127, 127 }, { 0.5, 127, 63 }, { 0.0, 127, 1 }, { 2.02, 127, 127 },
                           { 1.5, 100, 127 }, { -1.0, 127, 1 }, { 1.0, 64, 64 } };
    for (const auto& c : cases)
    {
        StepData step ("0", 0, nullptr, false);
        step.setVelocity (c.velocity);
        EXPECT_EQ (step.getMidiVelocity (c.scale), c.midi) << c.velocity << " x " << c.scale;
    }
}

TEST (StepData, SpecialMCodes)
{
    struct Case
    {
        const char* token;
        bool special;
    };
    // Second values 31, 35, 65 and 86 count as special, while 36 and 64 do not. An m entry without
    // a second value is never special.
    const Case cases[] = { { "0{m(100,31)}", true },  { "0{m(100,35)}", true },
                           { "0{m(100,36)}", false }, { "0{m(100,64)}", false },
                           { "0{m(100,65)}", true },  { "0{m(100,86)}", true },
                           { "0{m(100)}", false },    { "0", false } };
    for (const auto& c : cases)
        EXPECT_EQ (StepData (c.token, 0, nullptr, false).hasSpecialMCode(), c.special) << c.token;
}

TEST (StepData, ExtradataMessages)
{
    StepData step ("0", 0, nullptr, false);
    MessageRecorder recorder (step);
    // Setting the same key and values twice sends one change.
    step.setExtradataKey ("a", ints ({ 100, 2 }));
    step.setExtradataKey ("a", ints ({ 100, 2 }));
    EXPECT_EQ (recorder.count ("extradataChange"), 1);

    // Replacing the extradata from text reports the clear and the set together.
    step.setExtradataFromText ("{s(40)}");
    EXPECT_EQ (recorder.count ("extradataChange"), 2); // cleared, then set
    step.setExtradataFromText ("{s(40)}");
    EXPECT_EQ (recorder.count ("extradataChange"), 2);

    // A first value of 0 works as removal, as in the token cases where a(0,4) disappears.
    step.setExtradataKey ("q", ints ({ 0 })); // removal of nothing still reports
    EXPECT_EQ (recorder.count ("extradataChange"), 1);

    // Clearing extradata that is already empty sends nothing, so the second clear adds no message.
    step.clearExtradata();
    step.clearExtradata();
    EXPECT_EQ (recorder.count ("extradataChange"), 1);
}

TEST (StepData, TypeChangesAlwaysSend)
{
    StepData step ("-", 3, nullptr, false);
    EXPECT_TRUE (step.isEmpty());
    MessageRecorder recorder (step);
    // Type setters send on every call even when the type stays the same, unlike the extradata
    // setters.
    step.setStop();
    step.setStop();
    step.setStopNonChordNotes();
    EXPECT_EQ (step.getStepType(), 1);
    EXPECT_EQ (step.toText(), "-");
    // Neither of these calls adds a message here; the recorded list holds only the three stop
    // messages.
    step.setStepType (7);
    step.setNoteValue (0);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "setStopChange", "setStopChange", "setStopNonChordNotesChange" }));
}

TEST (StepData, SilenceOfStepsAndPages)
{
    // With the last constructor argument true, setters send no messages.
    StepData silentStep ("0", 0, nullptr, true);
    MessageRecorder silentRecorder (silentStep);
    silentStep.setNote();
    EXPECT_TRUE (silentRecorder.take().isEmpty());

    TestPageHost host;
    // Steps on pages built with index 1234 or 424242 stay silent, both for token changes and for
    // the activity light.
    for (int index : { 1234, 424242 })
    {
        PageModel page (host, index);
        auto* step = page.getPattern (0)->getStep (0);
        MessageRecorder recorder (*step);
        step->setFromText ("3B{a(100,2)}");
        step->updateActivityLight (true);
        EXPECT_TRUE (recorder.take().isEmpty()) << index;
    }

    // A page at index 0 does report step changes.
    PageModel realPage (host, 0);
    auto* step = realPage.getPattern (0)->getStep (0);
    MessageRecorder recorder (*step);
    const int changeNumber = host.changeNumber;
    step->setNoteValue (5);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "noteValueChange" }));
    EXPECT_EQ (host.changeNumber, changeNumber); // steps never advance it
}

TEST (StepData, CopyFrom)
{
    StepData source ("4B(2)V(30)S(3){r(100)a(50,2)}", 0, nullptr, false);
    StepData target ("#", 1, nullptr, false);
    // copyFrom takes the whole token from the source but keeps the target's own index.
    target.copyFrom (source);
    EXPECT_EQ (target.toText(), source.toText());
    EXPECT_EQ (target.getIndex(), 1);
}

TEST (StepData, CopyingExtradataMatchesReadingItsText)
{
    struct Entry
    {
        const char* key;
        std::vector<int> values;
    };
    // Stored in any order; the text keeps the allowed one-letter keys with a list that has a
    // first value, in its own order, and nothing else.
    const std::vector<std::vector<Entry>> cases = {
        {},
        { { "a", { 50, 4 } }, { "v", { 30, -2 } }, { "-", { 20 } }, { "#", { 10 } } },
        { { "ab", { 50 } }, { "z", { 10 } }, { "m", {} } },
        { { "s", { 2147483647, -2147483647 - 1 } }, { "r", { 100 } }, { "o", { 1, 2, 3, 4 } }, { "n", { 60, 2 } } },
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (i);
        StepData source ("0", 0, nullptr, false);
        for (const auto& entry : cases[i])
            source.setExtradataKey (entry.key, juce::Array<int> (entry.values.data(), (int)entry.values.size()));

        StepData byText ("1{a(100,3)}", 0, nullptr, false), byCopy ("1{a(100,3)}", 0, nullptr, false);
        MessageRecorder textMessages (byText), copyMessages (byCopy);
        // Both targets start from a(100,3), so each path must replace existing data. The text path
        // and the copy path must end with equal text, equal entry counts and the same messages.
        byText.setExtradataFromText (source.extradataToText());
        byCopy.copyExtradataFrom (source);

        EXPECT_EQ (byCopy.extradataToText(), byText.extradataToText());
        EXPECT_EQ (byCopy.getExtradataCount(), byText.getExtradataCount());
        EXPECT_EQ (copyMessages.take(), textMessages.take());
    }
}
