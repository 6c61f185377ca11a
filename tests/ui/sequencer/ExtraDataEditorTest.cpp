/*
 * Checks the step extra-data editor against StepData. showStep loads a step's keys into one
 * probability slider per row and, for most rows, a value list. Slider and list changes write back
 * into the shown step at once, and cancelEdit restores the step, then detaches and hides the
 * editor. Copy and paste work between editors of two separate models. The registry functions keep
 * at most one editor per model inside its window. Each test gets a fresh model and editor, and
 * showStep must come first because every write goes to the shown step.
 */
#include "core/PluginModel.h"
#include "patterns/StepData.h"
#include "support/TestSupport.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"
#include "ui/sequencer/PatternExtraDataComponent.h"

#include <gtest/gtest.h>

namespace
{
// Row indices of keys "n", "v" and "m", as the tests pair getSlider (keyN) with step key "n". Row
// 0 is "-", which has no value list, and row 2 is "r".
constexpr int keyN = 3, keyV = 4, keyM = 7;

class ExtraDataEditorTest : public testing::Test
{
protected:
    PluginModel model;
    // Declared after model, so it is built after the model and destroyed before it.
    PatternExtraDataComponent editor{ model };
};
} // namespace

TEST_F (ExtraDataEditorTest, OpensShowingTheStepsValues)
{
    // The step holds three keys, each as probability then value: n is 50 with 3, v is 100 with -2,
    // and m is 20 with 999.
    StepData step ("1{n(50,3)v(100,-2)m(20,999)}", 0, nullptr, true);
    editor.showStep (&step);
    EXPECT_EQ (editor.getSlider (keyN).getValue(), 50.0);
    // Lists show a label for the value, not the raw number: 3 shows as "+ 3" and -2 as "Down M".
    EXPECT_EQ (editor.getValueList (keyN)->getText(), "+ 3");
    EXPECT_EQ (editor.getValueList (keyV)->getText(), "Down M");
    // A value the list does not offer shows no choice, not a neighbour's.
    EXPECT_EQ (editor.getSlider (keyM).getValue(), 20.0);
    // Selected id 0 means no entry is chosen for the value 999.
    EXPECT_EQ (editor.getValueList (keyM)->getSelectedId(), 0);
    // Key "-" is absent from the step, so its slider reads 0 and the row has no list at all.
    EXPECT_EQ (editor.getSlider (0).getValue(), 0.0);
    EXPECT_EQ (editor.getValueList (0), nullptr);
}

TEST_F (ExtraDataEditorTest, WritesOnlyValuesOfItsLists)
{
    StepData step ("1", 0, nullptr, true);
    editor.showStep (&step);

    // The probability of a key without a chosen value writes the first value of its list.
    editor.getSlider (keyN).setValue (50.0, juce::sendNotificationSync);
    // A key's values are stored as probability, then value.
    EXPECT_EQ (step.getExtradataValues ("n"), juce::Array<int> ({ 50, 101 }));
    // List ids are 1000 plus the value, so id 1003 picks 3 and rewrites only the value.
    editor.getValueList (keyN)->setSelectedId (1000 + 3, juce::sendNotificationSync);
    EXPECT_EQ (step.getExtradataValues ("n"), juce::Array<int> ({ 50, 3 }));

    // Probability 0 removes the key; "-" carries no value.
    editor.getSlider (keyN).setValue (0.0, juce::sendNotificationSync);
    EXPECT_FALSE (step.hasExtradataKey ("n"));
    editor.getSlider (0).setValue (30.0, juce::sendNotificationSync);
    EXPECT_EQ (step.getExtradataValues ("-"), juce::Array<int> ({ 30 }));
    editor.getSlider (0).setValue (0.0, juce::sendNotificationSync);
    EXPECT_FALSE (step.hasExtradataKey ("-"));

    // A list touched while the probability is 0 writes nothing.
    StepData other ("2", 1, nullptr, true);
    editor.showStep (&other);
    // Id 1031 picks 31 on m's list, but m has probability 0 on this step.
    editor.getValueList (keyM)->setSelectedId (1000 + 31, juce::sendNotificationSync);
    EXPECT_FALSE (other.hasExtradata());
}

TEST_F (ExtraDataEditorTest, CancelRestoresAndCopyPasteCrossesInstances)
{
    StepData step ("1{r(40)v(60,2)}", 0, nullptr, true);
    editor.showStep (&step);
    // Row 2 is key "r".
    editor.getSlider (2).setValue (0.0, juce::sendNotificationSync); // removes "r"
    editor.getSlider (keyN).setValue (80.0, juce::sendNotificationSync);
    editor.cancelEdit();
    // The removed "r" and the changed n are both undone, but "r" comes back after "v" rather than
    // in its original place.
    EXPECT_EQ (step.extradataToText(), "{v(60,2)r(40)}");
    EXPECT_EQ (editor.getStep(), nullptr);
    EXPECT_FALSE (editor.isVisible());

    // Copy in one instance, Paste in another.
    editor.showStep (&step);
    // The copy reaches an editor on another model, so the clipboard is not tied to one model.
    editor.copyStep();
    PluginModel otherModel;
    PatternExtraDataComponent otherEditor (otherModel);
    // The target's own key "a" must be gone afterwards, because the whole extra-data text is
    // compared below.
    StepData target ("#{a(10,2)}", 3, nullptr, true);
    otherEditor.showStep (&target);
    otherEditor.pasteIntoStep();
    EXPECT_EQ (target.extradataToText(), step.extradataToText());
    // The paste also refreshes the target editor's sliders, so r's 40 shows on row 2.
    EXPECT_EQ (otherEditor.getSlider (2).getValue(), 40.0);
}

TEST_F (ExtraDataEditorTest, TheRegistryHasOneEditorPerInstance)
{
    EXPECT_EQ (getExtraDataComponentFor (nullptr), nullptr);
    // No window open: nothing is made behind the instance's back.
    EXPECT_EQ (getExtraDataComponentFor (&model), nullptr);
    EXPECT_EQ (countExtraDataComponents(), 0);

    juce::Component window;
    auto* first = createExtraDataComponentFor (&model, window);
    // Creating a second time for the same model returns the existing editor instead of a new one.
    auto* second = createExtraDataComponentFor (&model, window);
    EXPECT_EQ (first, second);
    EXPECT_EQ (getExtraDataComponentFor (&model), first);
    EXPECT_EQ (countExtraDataComponents(), 1);
    EXPECT_EQ (first->getParentComponent(), &window);
    EXPECT_FALSE (first->isVisible());
    // Fixed bounds, checked as exact numbers; the window here has no size of its own.
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (100, 181, 529, 276));

    StepData step ("1", 0, nullptr, true);
    first->showStep (&step);
    first->setVisible (true);
    // Hiding also lets go of the shown step.
    hideExtraDataComponentFor (&model);
    EXPECT_FALSE (first->isVisible());
    EXPECT_EQ (first->getStep(), nullptr);

    deleteExtraDataComponentFor (&model);
    // The second delete finds nothing and changes nothing; the first one also took the editor out
    // of the window.
    deleteExtraDataComponentFor (&model);
    EXPECT_EQ (countExtraDataComponents(), 0);
    EXPECT_EQ (window.getNumChildComponents(), 0);
}
