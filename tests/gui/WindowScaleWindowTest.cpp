// Menus and message boxes at the window's scale, on a real display: at 200 % the cog's menu, the
// "MIDI import requirements" box and the edit page's chord menu are twice as large as at 100 %, at
// 50 % half as large, as the page they belong to is.
#include "DisplayWindowReader.h"
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/RealWindow.h"
#include "ui/FullScreenComponent.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** The showing component below root whose accessible title is text (menu items have their text
    as title); null when there is none. */
juce::Component* findTitledComponent (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isShowing())
            continue;
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;
        if (auto* found = findTitledComponent (*child, text))
            return found;
    }
    return nullptr;
}

juce::Component* findShownMenuItem (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            if (auto* item = findTitledComponent (*window, text))
                return item;
    return nullptr;
}

/** What a scale shows on the display: a menu item's height, a box's size and a chord menu item's
    height, in pixels. */
struct ShownSizes
{
    int menuItemHeight = 0;
    juce::Rectangle<int> box;
    int chordMenuItemHeight = 0;
};

ShownSizes showMenuAndBoxAt (double scale)
{
    ShownSizes shown;
    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    model.setIntVariable ("uiWidth", 900);
    model.setIntVariable ("uiHeight", 510);
    model.setDoubleVariable ("uiScaleFactor", scale);
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    RealWindow::pumpFor (100);
    generator.setPageIndex (0);

    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    auto& page = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent()).getGeneratorView().getChoosePage();
    {
        RealWindow window (*editor, "Corvalis");
        EXPECT_TRUE (window.isShown());
        EXPECT_TRUE (window.waitUntilAtRest());
        const auto centreOf = [&] (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()).getCentre(); };

        // The cog's menu: the item's height on the display.
        EXPECT_TRUE (window.click (centreOf (page.getSettingsButton())));
        juce::Component* item = nullptr;
        EXPECT_TRUE (RealWindow::pumpUntil ([&] { return (item = findShownMenuItem ("100%")) != nullptr; }));
        if (item != nullptr)
        {
            shown.menuItemHeight = item->getScreenBounds().getHeight();
            // Inside the window, as the page is.
            EXPECT_TRUE (editor->getScreenBounds().contains (item->getScreenBounds()));
        }
        juce::PopupMenu::dismissAllActiveMenus();
        RealWindow::pumpUntil ([] { return findShownMenuItem ("100%") == nullptr; });

        // A box: its window's size on the display.
        EXPECT_TRUE (window.click (centreOf (page.getHelpLink())));
        juce::AlertWindow* box = nullptr;
        EXPECT_TRUE (RealWindow::pumpUntil (
            [&] { return (box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }));
        if (box != nullptr && RealWindow::waitUntilAtRest (*box))
        {
            DisplayWindowReader display;
            if (auto bounds =
                    display.getScreenBounds ((unsigned long)(juce::pointer_sized_uint)box->getPeer()->getNativeHandle()))
                shown.box = *bounds;
            box->exitModalState (0);
        }
        RealWindow::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });

        // The chord menu: a right click on the first chord of the edit page.
        generator.setPageIndex (1);
        RealWindow::pumpFor (300);
        auto& display =
            dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent()).getGeneratorView().getEditPage().getDisplay();
        const auto firstChord = editor->getLocalArea (&display, display.getLocalBounds()).getRelativePoint (0.06f, 0.4f);
        EXPECT_TRUE (window.click (firstChord, 3));
        juce::Component* chordItem = nullptr;
        EXPECT_TRUE (RealWindow::pumpUntil ([&] { return (chordItem = findShownMenuItem ("Invert up")) != nullptr; }));
        if (chordItem != nullptr)
            shown.chordMenuItemHeight = chordItem->getScreenBounds().getHeight();
        juce::PopupMenu::dismissAllActiveMenus();
        RealWindow::pumpUntil ([] { return findShownMenuItem ("Invert up") == nullptr; });
    }
    editor.reset();
    return shown;
}
} // namespace

TEST (WindowScaleWindow, MenusAndBoxesShowAtTheScaleOfTheWindow)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();

    std::map<double, ShownSizes> shown;
    for (const double scale : { 1.0, 2.0, 0.5 })
        shown[scale] = showMenuAndBoxAt (scale);

    const auto& normal = shown[1.0];
    ASSERT_GT (normal.menuItemHeight, 10);
    ASSERT_FALSE (normal.box.isEmpty());
    ASSERT_GT (normal.chordMenuItemHeight, 10);
    for (const double scale : { 2.0, 0.5 })
    {
        SCOPED_TRACE (scale);
        EXPECT_NEAR (shown[scale].menuItemHeight, normal.menuItemHeight * scale, 2.0);
        EXPECT_NEAR (shown[scale].box.getWidth(), normal.box.getWidth() * scale, 4.0);
        EXPECT_NEAR (shown[scale].box.getHeight(), normal.box.getHeight() * scale, 4.0);
        EXPECT_NEAR (shown[scale].chordMenuItemHeight, normal.chordMenuItemHeight * scale, 2.0);
    }
}
