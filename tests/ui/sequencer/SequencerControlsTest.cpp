/*
 * Tests of the sequencer controls on a plain PluginModel, mostly using pattern 1 of page 0. Static
 * rules for moving the step window and cycling octaves are checked from case tables. Step columns,
 * step rows and pattern rows are checked for what they write into the pattern and which change
 * messages they post. MessageRecorder collects the pattern's messages for counting, and
 * pumpMessagesUntil waits for updates delivered through the message loop. Other tests cover the
 * activity light during an offline render, row colours per slot, and ComboBoxWithArrows stepping.
 */
#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/StepData.h"
#include "storage/PageFileService.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"
#include "ui/sequencer/ComboBoxWithArrows.h"
#include "ui/sequencer/PatternComponent.h"
#include "ui/sequencer/StepComponent.h"
#include "ui/sequencer/StepSequencerComponent.h"

#include <gtest/gtest.h>

namespace
{
class SequencerControls : public testing::Test
{
protected:
    PluginModel model;
    // Bound after model is built, since model owns the page and pattern.
    PatternModel& pattern = *model.getPage (0)->getPattern (1);
};
} // namespace

TEST (SequencerNavigation, TheWindowMovesBySixteenWithinTheSteps)
{
    struct Case
    {
        int offset, delta, expected;
    };
    // Moves go in steps of 16 and stop at 0 and 496. Offsets above 496 (528, 544) come back to 496
    // in either direction. Offsets that are not multiples of 16, such as 5 and 20, stay where they
    // are.
    const Case cases[] = {
        { 0, -1, 0 },     { 0, 1, 16 },    { 16, -1, 0 }, { 480, 1, 496 }, { 496, 1, 496 }, { 496, -1, 480 },
        { 528, -1, 496 }, { 544, 1, 496 }, { 5, 1, 5 },   { 5, -1, 5 },    { 20, 1, 20 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (StepSequencerComponent::windowOffsetAfter (c.offset, c.delta), c.expected)
            << "offset " << c.offset << " delta " << c.delta;
}

TEST (SequencerNavigation, OctavePressesCycle)
{
    struct Case
    {
        int octave;
        bool right;
        int expected;
    };
    // A left press counts up and wraps: 0 → 1 → 2 → 0, and −2 → −1 → 0. A right press counts down:
    // 0 → −1 → −2 → 0, and 2 → 1.
    const Case cases[] = { { 0, false, 1 }, { 1, false, 2 },  { 2, false, 0 }, { -2, false, -1 }, { -1, false, 0 },
                           { 0, true, -1 }, { -1, true, -2 }, { -2, true, 0 }, { 2, true, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (StepComponent::octaveAfterPress (c.octave, c.right), c.expected) << c.octave << (c.right ? " right" : " left");
}

TEST_F (SequencerControls, StepRowArrowsAnnounceOnlyRealMoves)
{
    StepSequencerComponent row (&pattern, &model);
    ASSERT_EQ (row.getNumColumns(), 16);
    MessageRecorder messages (pattern);
    // Left at offset 0 cannot move, but right goes to 16, so exactly one offset message is
    // expected.
    row.getLeftButton().triggerClick();
    row.getRightButton().triggerClick();
    // The offset arrives through the message loop, so the test waits for it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pattern.getDisplayStepOffset() == 16; }));
    // showStepWindow rebinds the columns, so column 0 now shows step 16.
    row.showStepWindow();
    EXPECT_EQ (row.getColumn (0)->getStep(), pattern.getSteps()[16]);
    EXPECT_EQ (messages.count ("displayStepOffsetChange"), 1);
}

TEST_F (SequencerControls, StepColumnControlsWriteTheStep)
{
    pattern.setFromText ("-|-|-|-");
    auto& step = *pattern.getStep (0);
    StepComponent column (&step, &pattern, &model);

    // The type button cycles empty → note → stop → empty.
    const char* types[] = { "0", "#", "-" };
    for (const auto* expected : types)
    {
        column.clickStepType();
        EXPECT_EQ (step.toText(), juce::String (expected));
    }
    // A fourth click brings the empty step back to a note "0", so two ups and a down give note 1.
    column.clickStepType();
    column.noteUp();
    column.noteUp();
    column.noteDown();
    EXPECT_EQ (step.getNoteValue(), 1);
    // The slider works in percent: 37 becomes a velocity of 0.37.
    column.setVelocityFromSlider (37.0);
    EXPECT_DOUBLE_EQ (step.getVelocity(), 0.37);
    column.setStrumFromSlider (-3.0);
    EXPECT_EQ (step.getStrum(), -3);
    column.pressOctave (false);
    column.pressOctave (false);
    EXPECT_EQ (step.getOctaveShift(), 2);
    // The third left press wraps from 2 back to 0, as octaveAfterPress does.
    column.pressOctave (false);
    EXPECT_EQ (step.getOctaveShift(), 0);
    column.pressOctave (true);
    EXPECT_EQ (step.getOctaveShift(), -1);

    // A column without a step ignores its controls.
    StepComponent empty (nullptr, &pattern, &model);
    empty.clickStepType();
    empty.noteUp();
    empty.setVelocityFromSlider (10.0);
    empty.pressOctave (false);
}

// A step's light shows while the engine has played it and still holds input notes; a count left
// from a run that has ended lights nothing.
TEST_F (SequencerControls, TheActivityLightNeedsHeldInputNotes)
{
    pattern.setFromText ("0|0|0|0");
    auto& step = *pattern.getStep (1);
    StepComponent column (&step, &pattern, &model);
    auto& label = column.getNumberLabel();
    // Refreshes the light and treats a background alpha above 0.05 as lit. It also checks that
    // bold text and a label alpha of 1.0 versus 0.7 agree with that.
    auto lit = [&]
    {
        column.updateActivityLight();
        const bool highlighted = label.findColour (juce::Label::backgroundColourId).getFloatAlpha() > 0.05f;
        EXPECT_EQ (highlighted, label.getFont().isBold());
        EXPECT_NEAR (label.getAlpha(), highlighted ? 1.0f : 0.7f, 0.01f);
        return highlighted;
    };

    // The step counts as played, but with no held input notes it must stay dark.
    step.updateActivityLight (true);
    ASSERT_NE (step.getActivityLight(), 0);
    ASSERT_EQ (model.getNumHeldInputNotes(), 0);
    EXPECT_FALSE (lit());

    // The engine takes a chord note; a render stopped at its first tick keeps holding it (a
    // render that runs to its end lets its inputs go at its last tick).
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    model.setOfflineRender (true);
    model.resetPlaybackPosition();
    model.requestStop();
    // Two ticks' worth of samples, stopped at the first tick by the stop request made before the
    // block.
    model.renderPageBlock (model.samplesForTicks (2), input);
    model.clearStopRequest();
    ASSERT_EQ (model.getNumHeldInputNotes(), 1);
    ASSERT_NE (step.getActivityLight(), 0);
    EXPECT_TRUE (lit());
    // The lit background's alpha is about 0.09.
    EXPECT_NEAR (label.findColour (juce::Label::backgroundColourId).getFloatAlpha(), 0.09f, 0.005f);

    // The run ends and lets the note go.
    model.resetPageEngine();
    model.setOfflineRender (false);
    EXPECT_EQ (model.getNumHeldInputNotes(), 0);
    EXPECT_FALSE (lit());
}

TEST_F (SequencerControls, PatternRowControlsAnnounceOnlyChanges)
{
    PatternComponent row (&pattern, false, model);
    MessageRecorder messages (pattern);

    // Each choice is made twice; only the first of each pair may post a message.
    row.chooseMode (3);
    row.chooseMode (3);
    row.chooseStepSize (12);
    row.chooseStepSize (12);
    row.chooseRunMode (-1);
    row.chooseRunMode (-1);
    row.setWeightFromSlider (25.0);
    row.setOctaveFromSlider (-2.0);
    EXPECT_EQ (pattern.getMode(), 3);
    EXPECT_EQ (pattern.getNoteLength(), 12);
    EXPECT_EQ (pattern.getRepeat(), -1);
    EXPECT_EQ (pattern.getWeight(), 25);
    EXPECT_EQ (pattern.getOctShift(), -2);
    const auto sent = messages.take();
    auto count = [&sent] (const char* message)
    {
        int n = 0;
        for (const auto& m : sent)
            n += m == message ? 1 : 0;
        return n;
    };
    EXPECT_EQ (count ("modeChange"), 1);
    EXPECT_EQ (count ("noteLengthChange"), 1);
    EXPECT_EQ (count ("repeatChange"), 1);

    // The link alternates between a child (-1) and a parent (0), whatever the source was.
    pattern.setInputSource (3);
    row.toggleChildLink();
    EXPECT_EQ (pattern.getInputSource(), -1);
    row.toggleChildLink();
    EXPECT_EQ (pattern.getInputSource(), 0);

    // Reset brings every setting back and leaves the pattern playing; the row shows it.
    row.resetPattern();
    EXPECT_EQ (pattern.getMode(), 1);
    EXPECT_EQ (pattern.isActive(), 1);
    // Reset sets mode 1 right away, but the combo box shows it only after the message loop runs.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return row.getModeBox().getSelectedId() == 1; }));

    // "Paste" waits for a copy.
    EXPECT_FALSE (row.getPasteButton().isEnabled());
    // Paste is enabled only through the message loop once the buffer holds a pattern.
    model.getPageFiles().copyPatternToBuffer (pattern);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return row.getPasteButton().isEnabled(); }));
}

TEST_F (SequencerControls, RowColoursFollowTheSlot)
{
    // Slots 0 and 4 share one colour, and 1 and 9 another; a row built for slot 4 shows slot 0's
    // colour.
    EXPECT_EQ (PatternComponent::rowColourFor (0), PatternComponent::rowColourFor (4));
    EXPECT_EQ (PatternComponent::rowColourFor (1), PatternComponent::rowColourFor (9));
    EXPECT_EQ (PatternComponent::rowColourFor (0), juce::Colour (0xFF6CBA7A));
    EXPECT_EQ (PatternComponent::rowColourFor (1), juce::Colour (0xFFD0635F));
    PatternComponent fifth (model.getPage (0)->getPattern (4), false, model);
    EXPECT_EQ (fifth.getRowColour(), juce::Colour (0xFF6CBA7A));
}

TEST (ComboBoxWithArrows, ArrowsStepTheSelectionOnce)
{
    ComboBoxWithArrows box;
    auto& list = box.getList();
    // Items get ids 1 to 3, so id 2 is "b".
    list.addItemList ({ "a", "b", "c" }, 1);
    int changes = 0;
    list.onChange = [&] { ++changes; };

    list.setSelectedId (2, juce::dontSendNotification);
    box.getRightArrow().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return changes > 0; }));
    EXPECT_EQ (list.getText(), "c");
    // Stepping past the last item changes nothing and posts no change.
    box.step (1); // already at the end
    pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (list.getText(), "c");

    // Without a selection the list's text (trailing blanks aside) is the starting point.
    list.setText ("b ", juce::dontSendNotification);
    ASSERT_EQ (list.getSelectedItemIndex(), -1);
    box.step (-1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return changes == 2; }));
    EXPECT_EQ (list.getText(), "a");

    // Text that matches no item gives no starting point, so a step does nothing.
    list.setText ("nothing", juce::dontSendNotification);
    box.step (-1);
    pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_EQ (changes, 2);
}
