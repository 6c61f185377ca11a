// The sub-project editors without a window: widgets made for the parameters, the generate
// buttons, the busy bar and the reaction to the engines' change checks.
#include "subprojects/SubProjectTestHost.h"

#include "subprojects/ChordTransformItems.h"
#include "subprojects/SubProjectLyrandel.h"
#include "subprojects/SubProjectQuibb.h"
#include "ui/SubProjectLyrandelComponent.h"
#include "ui/SubProjectParameterViews.h"
#include "ui/SubProjectQuibbComponent.h"
#include "ui/sequencer/ComboBoxWithArrows.h"

namespace
{
template <typename Widget> Widget* widgetOf (SubProjectParameter& parameter)
{
    return parameter.getView() != nullptr ? dynamic_cast<Widget*> (parameter.getView()->getWidget()) : nullptr;
}
} // namespace

TEST (SubProjectEditors, RhythmEditorRegeneratesAfterASliderMoveAndShowsItsBusyBar)
{
    SubProjectTestHost host;
    auto engine = host.install<SubProjectQuibb>();
    auto& editor = SubProjectQuibbComponent::attachTo (*engine);
    EXPECT_EQ (editor.getWidth(), 900);

    // Every parameter has its widget and its label below it.
    for (auto* parameter : engine->getParameters())
    {
        ASSERT_NE (parameter->getView(), nullptr) << parameter->getName();
        EXPECT_EQ (parameter->getView()->getWidget()->getParentComponent(), &editor);
        EXPECT_EQ (parameter->getView()->getWidget()->getBounds(), parameter->getWidgetBounds());
        EXPECT_EQ (parameter->getView()->getLabel()->getY(), parameter->getWidgetBounds().getBottom() + 5);
    }
    auto* slider = widgetOf<juce::Slider> (engine->maxLength);
    ASSERT_NE (slider, nullptr);
    EXPECT_TRUE (slider->isTextBoxEditable() == false); // 3 … 16: read-only

    // A slider move is a user change: one check after the delay, which regenerates.
    slider->setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (engine->maxLength.getValue(), 5);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return host.page (0).getPattern (0)->getLength() == 5; }, 30000));
    EXPECT_EQ (engine->getStoredChecksum (0), engine->computeChecksum (0));

    // "Generate" shows the busy bar for the first timer period.
    editor.getGenerateButton().onClick();
    EXPECT_TRUE (editor.getBusyBar().isVisible());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! editor.getBusyBar().isVisible(); }, 30000));

    // The label resets the shown page's value.
    auto* label = dynamic_cast<ResetClickLabel*> (engine->maxLength.getView()->getLabel());
    ASSERT_NE (label, nullptr);
    label->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                        label, label, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ (engine->maxLength.getValue(), 12);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return slider->getValue() == 12.0; }));

    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (snapshot.getWidth(), 900);
}

TEST (SubProjectEditors, ChordTransformEditorFollowsItsConditionsAndRows)
{
    const auto folder = juce::File::createTempFile ("chordTransformEditor");
    folder.getChildFile ("data/chords").createDirectory();
    SubProjectTestHost host (folder);
    {
        PageModel preset (host.pageHost, 42);
        preset.getPattern (0)->setFromText ("0|-|2|-");
        preset.getPattern (0)->setActive (1, true);
        folder.getChildFile ("data/chords/Random Pads.pge")
            .replaceWithText (LoadSave::toDocumentText (*host.loadSave.writePageXml (preset, 0, false)));
    }
    auto engine = std::make_unique<SubProjectLyrandel> (host);
    auto& editor = SubProjectLyrandelComponent::attachTo (*engine);
    engine->setPage (0, true);

    auto& button = editor.getGenerateButton();
    EXPECT_FALSE (button.isEnabled()); // no "Random" pattern, no item chosen

    // Rows without a preset show their placeholders instead of their controls.
    EXPECT_TRUE (editor.getPlaceholder (0, 0).isVisible());
    EXPECT_FALSE (widgetOf<juce::Slider> (engine->top.velocity)->isVisible());
    EXPECT_TRUE (widgetOf<juce::TextButton> (engine->chords.repeat)->isVisible());

    // Choosing a MultiPlay item hides the chords' Repeat through the engine's message.
    auto* fx = widgetOf<juce::ComboBox> (engine->chords.fx1);
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->getItemId (1), 3); // "Nothing" is 1, then a separator
    fx->setText ("Make it MultiPlay (no repeat)", juce::sendNotificationSync);
    EXPECT_EQ (engine->chords.fx1.getValue(), "Make it MultiPlay (no repeat)");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! widgetOf<juce::TextButton> (engine->chords.repeat)->isVisible(); }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return button.isEnabled(); }));

    // Each click draws a new seed for the page before it generates; the timer's regeneration keeps it.
    EXPECT_EQ (widgetOf<juce::ComboBox> (engine->chords.pattern), nullptr);
    auto* arrows = widgetOf<ComboBoxWithArrows> (engine->chords.pattern);
    ASSERT_NE (arrows, nullptr);
    auto* chooser = &arrows->getList();
    chooser->setText ("Random Pads", juce::sendNotificationSync);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return engine->getStoredChecksum (0) == engine->computeChecksum (0); }, 30000));
    const int seed = engine->getPageSeed (0);
    button.onClick();
    EXPECT_NE (engine->getPageSeed (0), seed);
    EXPECT_EQ (host.page (0).countActivePatterns(), 12);
    EXPECT_TRUE (editor.getBusyBar().isVisible());

    engine.reset();
    folder.deleteRecursively();
}

TEST (SubProjectEditors, PatternChoosersStepThroughTheirListWithTheArrows)
{
    const auto folder = juce::File::createTempFile ("chordTransformArrows");
    SubProjectTestHost host (folder);
    for (const char* name : { "Bass", "Keys", "Lead" })
    {
        PageModel preset (host.pageHost, 42);
        preset.getPattern (0)->setFromText ("0|-|2|-");
        preset.getPattern (0)->setActive (1, true);
        auto file = folder.getChildFile ("data/merged").getChildFile (juce::String (name) + ".pge");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (LoadSave::toDocumentText (*host.loadSave.writePageXml (preset, 0, false)));
    }
    auto engine = std::make_unique<SubProjectLyrandel> (host);
    auto& editor = SubProjectLyrandelComponent::attachTo (*engine);
    engine->setPage (0, true);

    // The rows' pattern choosers are lists between arrows; the plain lists stay plain.
    auto* arrows = widgetOf<ComboBoxWithArrows> (engine->top.pattern);
    ASSERT_NE (arrows, nullptr);
    EXPECT_EQ (arrows->getParentComponent(), &editor);
    EXPECT_EQ (arrows->getBounds(), engine->top.pattern.getWidgetBounds());
    EXPECT_NE (widgetOf<juce::ComboBox> (engine->top.fx1), nullptr);

    auto& list = arrows->getList();
    const auto options = engine->top.pattern.getOptions();
    ASSERT_GE (list.getNumItems(), 2);
    EXPECT_EQ (list.getText(), engine->top.pattern.getValue());

    // Each arrow press selects the neighbour and the parameter follows; the ends stay put.
    const int first = list.getSelectedItemIndex();
    arrows->getRightArrow().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return list.getSelectedItemIndex() == first + 1; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return engine->top.pattern.getValue() == list.getText(); }));
    EXPECT_NE (engine->top.pattern.getValue(), ChordTransformItems::nothing);
    arrows->getLeftArrow().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return engine->top.pattern.getValue() == list.getItemText (first); }));
    arrows->getLeftArrow().triggerClick();
    deliverPostedMessages();
    pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_EQ (list.getSelectedItemIndex(), first);
    EXPECT_EQ (engine->top.pattern.getValue(), list.getItemText (first));

    engine.reset();
    folder.deleteRecursively();
}
