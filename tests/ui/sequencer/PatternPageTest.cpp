/*
 * Tests of the pattern edit screen's session. startEditing keeps a copy of the page and blocks
 * page selection. The caller then refills the cleared page, applies row settings and changes
 * steps. Confirm, cancel, finishEditing or destroying the editor window each end the session. The
 * fixture gives the page distinctive content, and pageXml serialises it so a restore can be
 * compared byte for byte. A Receiver logs callbacks in order, so tests can check what confirm
 * sends and that cancel sends nothing. Tests also check that ending a session a second time, or
 * after a later edit, leaves that later edit in place.
 */
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/StepData.h"
#include "storage/LoadSave.h"
#include "storage/PageFileService.h"
#include "subprojects/CallBackReceiver.h"
#include "support/TestSupport.h"
#include "ui/FullScreenComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"
#include "ui/sequencer/PatternExtraDataComponent.h"
#include "ui/sequencer/PatternPageComponent.h"

#include <gtest/gtest.h>

namespace
{
// Each callback is stored as a prefixed string in call order, so one StringArray comparison checks
// both the values and their order.
struct Receiver : CallBackReceiver
{
    void receiveValue (const juce::String& value) override { calls.add ("value:" + value); }
    void valueChanged (const juce::String& how) override { calls.add ("changed:" + how); }
    juce::StringArray calls;
};

class PatternPageTest : public testing::Test
{
protected:
    // Puts content beyond the defaults into two patterns and the swing, so a restore that dropped
    // any of it would show up in the XML comparison.
    PatternPageTest()
    {
        auto& first = *page().getPattern (0);
        first.setActive (1, true);
        first.setFromText ("0|-|1{v(50,2)}|-|2B(1)|#");
        page().getPattern (3)->setFromText ("4|5|6");
        page().setSwing (0.62);
    }

    PageModel& page() { return *model.getCurrentPage(); }

    /** What the caller of an edit writes into the cleared page before it picks the pattern. */
    void fillCleared()
    {
        page().getPattern (0)->setActive (1, true);
        page().getPattern (0)->setFromText ("0|-|1|-");
    }
    // Page index 0 is written with the flag true and turned into document text; equal strings are
    // how the tests judge an exact restore.
    juce::String pageXml() { return LoadSave::toDocumentText (*model.getLoadSave().writePageXml (page(), 0, true)); }

    /** The way the screen is used: an edit begins, the row settings pick the pattern, steps change. */
    void editSomething (PatternPageComponent& screen, Receiver& receiver)
    {
        // An ASSERT inside a void helper returns only from this helper, not from the calling test.
        ASSERT_TRUE (screen.startEditing (&receiver));
        fillCleared();
        PatternRowSettings settings;
        settings.patternText = "0|1|2|3";
        screen.applyRowSettings (settings);
        ASSERT_NE (screen.getPattern(), nullptr);
        // Changing step 1 makes the picked pattern differ from the row text, so the page XML
        // surely differs from the saved one during the edit.
        screen.getPattern()->getStep (1)->setNoteValue (7);
        // Shown so that cancel's hiding and the key handling of a visible screen can be checked.
        screen.setVisible (true);
    }

    OmnivexAudioProcessor processor;
    // Declared after processor, so it is bound only once the processor that owns the model exists.
    PluginModel& model = processor.getPluginModel();
};
} // namespace

TEST_F (PatternPageTest, CancelGivesThePageBackByteForByte)
{
    const auto before = pageXml();
    PatternPageComponent screen (model);
    Receiver receiver;
    editSomething (screen, receiver);
    // Without a visible change here, the later equality after cancel would pass trivially.
    EXPECT_NE (pageXml(), before);
    EXPECT_FALSE (model.isPageSelectionAllowed());

    screen.cancel();
    EXPECT_EQ (pageXml(), before);
    EXPECT_TRUE (receiver.calls.isEmpty());
    EXPECT_FALSE (screen.isVisible());
    EXPECT_TRUE (model.isPageSelectionAllowed());
    // The kept copy is gone once it has been given back.
    EXPECT_TRUE (model.getPageFiles().getPageBuffer (true).isEmpty());
}

TEST_F (PatternPageTest, OkHandsTheEditedPatternBack)
{
    const auto before = pageXml();
    PatternPageComponent screen (model);
    Receiver receiver;
    editSomething (screen, receiver);
    // Captured before confirm, which hands this text to the receiver and also gives the original
    // page back.
    const auto edited = screen.getPattern()->toTextWhole();
    screen.confirm();
    EXPECT_EQ (receiver.calls, juce::StringArray ("value:" + edited, "changed:OK"));
    EXPECT_EQ (pageXml(), before);

    // Unchanged: the empty text, then "OK".
    Receiver second;
    ASSERT_TRUE (screen.startEditing (&second));
    fillCleared();
    // Default row settings carry no pattern text, so confirm reports an empty value before
    // "changed:OK".
    screen.applyRowSettings ({});
    screen.confirm();
    EXPECT_EQ (second.calls, juce::StringArray ("value:", "changed:OK"));
}

TEST_F (PatternPageTest, ASecondStartIsRefusedAndFinishingTwiceChangesNothing)
{
    const auto before = pageXml();
    PatternPageComponent screen (model);
    Receiver receiver;
    editSomething (screen, receiver);
    const auto during = pageXml();
    EXPECT_FALSE (screen.startEditing (&receiver)); // would keep the edited page instead of the original
    EXPECT_EQ (pageXml(), during);
    // The first finish restores the copy kept at the start of the session.
    screen.finishEditing();
    EXPECT_EQ (pageXml(), before);
    page().setSwing (0.7); // an edit made after the screen closed
    // This second finish must find no kept copy, or it would roll swing back from 0.7 to 0.62.
    screen.finishEditing();
    EXPECT_DOUBLE_EQ (page().getSwing(), 0.7);
}

TEST_F (PatternPageTest, ClosingTheWindowAfterOkOrCancelRevertsNothing)
{
    // Each pass builds a fresh editor window and destroys it when the inner block ends.
    for (const bool ok : { true, false })
    {
        SCOPED_TRACE (ok ? "OK" : "Cancel");
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            auto& full = dynamic_cast<FullScreenComponent&> (
                dynamic_cast<OmnivexAudioProcessorEditor&> (*editor).getFullScreenComponent());
            Receiver receiver;
            editSomething (full.getPatternPage(), receiver);
            ok ? full.getPatternPage().confirm() : full.getPatternPage().cancel();
            // An edit made after the screen closed, while the window is still open.
            page().getPattern (3)->setFromText (ok ? "9|9" : "8|8");
        }
        // The later pattern 3 text surviving the window's destruction shows the session had
        // already ended with OK or Cancel.
        EXPECT_EQ (page().getPattern (3)->toTextWhole(), ok ? "9|9" : "8|8");
    }
}

TEST_F (PatternPageTest, ClosingTheWindowWhileEditingGivesThePageBack)
{
    const auto before = pageXml();
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& full =
            dynamic_cast<FullScreenComponent&> (dynamic_cast<OmnivexAudioProcessorEditor&> (*editor).getFullScreenComponent());
        Receiver receiver;
        editSomething (full.getPatternPage(), receiver);
        // An extra data editor is opened too, so destroying the window must also remove it.
        createExtraDataComponentFor (&model, full);
        EXPECT_EQ (countExtraDataComponents(), 1);
    }
    EXPECT_EQ (pageXml(), before);
    EXPECT_EQ (countExtraDataComponents(), 0);
    EXPECT_TRUE (model.isPageSelectionAllowed());
}

TEST_F (PatternPageTest, KeysDoNothingWhileHidden)
{
    PatternPageComponent screen (model);
    Receiver receiver;
    editSomething (screen, receiver);
    // Hidden mid-session: Escape must not be consumed, and the session must stay open until
    // finishEditing ends it below.
    screen.setVisible (false);
    EXPECT_FALSE (screen.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (screen.isEditing());
    screen.finishEditing();

    // Nothing is edited: Escape on a shown but idle screen changes nothing either.
    const auto before = pageXml();
    EXPECT_FALSE (screen.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (pageXml(), before);

    // A standalone step: moving slider 2 to 90 writes "{r(90)}" synchronously, and Escape must
    // neither be consumed nor undo that value.
    PatternExtraDataComponent editor (model);
    StepData step ("1{r(40)}", 0, nullptr, true);
    editor.showStep (&step);
    editor.getSlider (2).setValue (90.0, juce::sendNotificationSync);
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (step.extradataToText(), "{r(90)}");
}
