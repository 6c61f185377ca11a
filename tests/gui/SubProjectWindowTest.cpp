// A sub-project in a real window: its welcome box once, and its chain buttons opening the input
// transformer's chain window over the editor, with the chord-change list only for a page that
// keeps running, its OK and Cancel reaching the button's data.
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "patterns/InputTransformer.h"
#include "patterns/InputTransformerMenu.h"
#include "patterns/PageModel.h"
#include "subprojects/SubProjectLyrandel.h"
#include "support/RealWindow.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/SubProjectLyrandelComponent.h"

#include <gtest/gtest.h>

namespace
{
juce::AlertWindow* chainWindow()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

juce::Array<juce::ComboBox*> listsOf (juce::Component& window)
{
    juce::Array<juce::ComboBox*> lists;
    for (auto* child : window.getChildren())
        if (auto* list = dynamic_cast<juce::ComboBox*> (child))
            lists.add (list);
    return lists;
}

juce::Button* buttonOf (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

TEST (SubProjectWindow, ChainButtonsOpenTheChainWindowOverTheEditor)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();
    getSettingsFolder().getChildFile ("instructionsShown.dat").deleteFile();

    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    auto owned = std::make_unique<SubProjectLyrandel> (model);
    auto& engine = *owned;
    SubProjectLyrandelComponent::attachTo (engine);
    model.installSubProjectForTesting (std::move (owned));

    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    RealWindow window (*editor, "Corvalis");
    ASSERT_TRUE (window.isShown());

    // The engine's welcome comes with the window's first layout, once, as an asynchronous box.
    ASSERT_TRUE (RealWindow::pumpUntil ([] { return chainWindow() != nullptr; }));
    EXPECT_EQ (chainWindow()->getName(), "Welcome!");
    ASSERT_NE (buttonOf (*chainWindow(), "Cancel"), nullptr);
    buttonOf (*chainWindow(), "Cancel")->triggerClick();
    ASSERT_TRUE (RealWindow::pumpUntil ([] { return chainWindow() == nullptr; }));
    EXPECT_TRUE (getSettingsFolder().getChildFile ("instructionsShown.dat").existsAsFile());
    editor->resized();
    RealWindow::pumpFor (200);
    EXPECT_EQ (chainWindow(), nullptr);

    // A page that keeps running asks for the full-chord window: the chain and the chord change.
    model.getCurrentPage()->setPatternTriggerType (2);
    engine.globalInputTransform.clicked();
    ASSERT_TRUE (RealWindow::pumpUntil ([] { return chainWindow() != nullptr; }));
    auto* chain = chainWindow();
    EXPECT_LT (chain->getScreenBounds().getCentre().getDistanceFrom (editor->getScreenBounds().getCentre()), 40);
    auto lists = listsOf (*chain);
    ASSERT_EQ (lists.size(), 6);

    const auto label = InputTransformerMenu::labelOfAction (8);
    ASSERT_TRUE (label.isNotEmpty());
    lists[0]->setText (label, juce::dontSendNotification);
    ASSERT_NE (buttonOf (*chain, "OK"), nullptr);
    buttonOf (*chain, "OK")->triggerClick();
    InputTransformer expected;
    expected.setSlotValue (0, 8);
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return engine.globalInputTransformData.getValue().isNotEmpty(); }));
    EXPECT_EQ (engine.globalInputTransformData.getValue(), expected.getText());
    EXPECT_EQ (engine.globalInputTransform.getLook().colour, juce::Colour (InputTransformButton::setColour));

    // A row's chain on a page restarted by chords: five lists; Cancel keeps what the row has.
    model.getCurrentPage()->setPatternTriggerType (1);
    engine.bottom.inputTransform.clicked();
    ASSERT_TRUE (RealWindow::pumpUntil ([] { return chainWindow() != nullptr; }));
    chain = chainWindow();
    EXPECT_EQ (listsOf (*chain).size(), 5);
    listsOf (*chain)[0]->setText (label, juce::dontSendNotification);
    ASSERT_NE (buttonOf (*chain, "Cancel"), nullptr);
    buttonOf (*chain, "Cancel")->triggerClick();
    ASSERT_TRUE (RealWindow::pumpUntil ([] { return chainWindow() == nullptr; }));
    RealWindow::pumpFor (100);
    EXPECT_TRUE (engine.bottom.inputTransformData.getValue().isEmpty());

    editor.reset();
    model.installSubProjectForTesting (nullptr);
}

TEST (SubProjectWindow, ChainWindowKeepsActionsItsListsDoNotOffer)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    // Slot 0 holds an action no list names, slot 1 a developer entry (no host: not in developer
    // mode), slot 2 an offered one; 1003 is a chord-change action the list doesn't offer.
    InputTransformer given;
    given.setFromText ("7,13,8,0,0,0,0_1003");

    juce::String answer;
    InputTransformerMenu::show (given.getText(), nullptr, nullptr, true, [&] (const juce::String& text) { answer = text; });
    ASSERT_TRUE (RealWindow::pumpUntil ([] { return chainWindow() != nullptr; }));
    auto lists = listsOf (*chainWindow());
    ASSERT_EQ (lists.size(), 6);
    EXPECT_EQ (lists[0]->getText(), "Action 7");
    EXPECT_EQ (lists[1]->getText(), InputTransformerMenu::labelOfAction (13));
    EXPECT_EQ (lists[2]->getText(), InputTransformerMenu::labelOfAction (8));
    EXPECT_EQ (lists[5]->getText(), "Action 1003");
    buttonOf (*chainWindow(), "OK")->triggerClick();
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return answer.isNotEmpty(); }));
    EXPECT_EQ (answer, given.getText());

    // Picking an entry replaces the kept action; the others stay.
    answer = {};
    InputTransformerMenu::show (given.getText(), nullptr, nullptr, true, [&] (const juce::String& text) { answer = text; });
    ASSERT_TRUE (RealWindow::pumpUntil ([] { return chainWindow() != nullptr; }));
    listsOf (*chainWindow())[0]->setText ("No action", juce::dontSendNotification);
    buttonOf (*chainWindow(), "OK")->triggerClick();
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return answer.isNotEmpty(); }));
    InputTransformer expected;
    expected.setFromText ("0,13,8,0,0,0,0_1003");
    EXPECT_EQ (answer, expected.getText());
}
