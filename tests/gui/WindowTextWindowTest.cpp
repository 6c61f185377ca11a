// The letters of the window on a real display: a search text restored with the host's state draws
// the side panel exactly as the same text typed does, and an open window keeps its letters when
// the window of another instance closes.
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/RealWindow.h"
#include "support/TestSupport.h"
#include "ui/FullScreenComponent.h"
#include "ui/GeneratorMainComponent.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/ModificatorComponentsHolder.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/TagSearchPanel.h"

#include <gtest/gtest.h>

namespace
{
/** An instance on the patches page, its window 900 × 510 at 100 %. */
struct PatchesPageInstance
{
    PatchesPageInstance()
    {
        auto& model = processor.getPluginModel();
        model.setIntVariable ("uiWidth", 900);
        model.setIntVariable ("uiHeight", 510);
        model.setDoubleVariable ("uiScaleFactor", 1.0);
        auto& generator = model.getGeneratorModel();
        generator.getChordProgressionModel().setExampleProgression();
        RealWindow::pumpFor (100);
        generator.setPageIndex (2);
    }

    void openEditor() { editor.reset (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor())); }

    juce::Component& sidePanel()
    {
        return dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent())
            .getGeneratorView()
            .getPatchesPage()
            .getSidePanel();
    }

    /** The side panel's pixels on the display. */
    juce::Image shootSidePanel (RealWindow& window)
    {
        RealWindow::pumpFor (300);
        return window.screenshot().getClippedImage (editor->getLocalArea (&sidePanel(), sidePanel().getLocalBounds()));
    }

    OmnivexAudioProcessor processor;
    std::unique_ptr<OmnivexAudioProcessorEditor> editor;
};

} // namespace

TEST (WindowTextWindow, ASearchTextRestoredDrawsAsTheSameTextTyped)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();

    // Typed into the field of the first window, then saved as a host saves the instance.
    juce::Image typed;
    juce::MemoryBlock savedState;
    {
        PatchesPageInstance instance;
        instance.openEditor();
        RealWindow window (*instance.editor, "Corvalis");
        ASSERT_TRUE (window.waitUntilAtRest());
        auto* search = dynamic_cast<ModificatorComponentsHolder&> (instance.sidePanel()).getTagSearchPanel();
        ASSERT_NE (search, nullptr);
        auto& field = search->getSearchField();
        ASSERT_TRUE (window.click (instance.editor->getLocalArea (&field, field.getLocalBounds()).getCentre()));
        ASSERT_TRUE (window.typeText ("bass"));
        ASSERT_TRUE (window.pressKeys ("Return"));
        auto& generator = instance.processor.getPluginModel().getGeneratorModel();
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return generator.getSearchString() == "bass"; }));
        typed = instance.shootSidePanel (window);
        instance.processor.getStateInformation (savedState);
    }

    // The project reopened: a new instance restores the state, then its window opens.
    PatchesPageInstance instance;
    instance.processor.setStateInformation (savedState.getData(), (int)savedState.getSize());
    RealWindow::pumpFor (100);
    ASSERT_EQ (instance.processor.getPluginModel().getGeneratorModel().getSearchString(), "bass");
    instance.openEditor();
    RealWindow window (*instance.editor, "Corvalis");
    ASSERT_TRUE (window.waitUntilAtRest());
    const auto restored = instance.shootSidePanel (window);

    ASSERT_FALSE (typed.isNull());
    EXPECT_EQ (differingPixels (restored, typed), 0);
}

TEST (WindowTextWindow, AnOpenWindowKeepsItsLettersWhenAnotherCloses)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();

    PatchesPageInstance first, second;
    first.openEditor();
    second.openEditor();
    RealWindow window (*second.editor, "Corvalis");
    ASSERT_TRUE (window.waitUntilAtRest());
    const auto before = second.shootSidePanel (window);

    first.editor.reset();
    second.editor->repaint();
    const auto after = second.shootSidePanel (window);
    EXPECT_EQ (differingPixels (after, before), 0);
}
