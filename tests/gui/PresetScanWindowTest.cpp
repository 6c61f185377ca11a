// The preset database's scans with the editor in a real window: a scan the user did not ask for
// (the one opening the editor starts, here with presets and no cache yet) runs quietly and shows
// no window; one the user asked for (the browser's "Rescan") shows its progress window over the
// editor.
#include "base/UserFolders.h"
#include "core/FrameworkDialogs.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "storage/TagBrowserDataModel.h"
#include "support/PresetTree.h"
#include "support/RealWindow.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/sequencer/TagBrowserComponent.h"

#include <gtest/gtest.h>

namespace
{
/** A window of the framework's boxes that the display shows (a progress window is one). */
juce::AlertWindow* shownAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); window != nullptr && window->isVisible())
            return window;
    return nullptr;
}
} // namespace

TEST (PresetScanWindow, OnlyAScanTheUserAskedForShowsAWindowAndThatOverTheEditor)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();
    const auto presets = getPresetsFolder();
    presets.deleteRecursively();
    presets.createDirectory();

    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    PresetTree::write (model.getLoadSave(), presets, 300);
    auto& database = model.getTagBrowserDataModel();
    ASSERT_FALSE (database.getCacheFile().exists());

    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    {
        RealWindow window (*editor, "Corvalis");
        ASSERT_TRUE (window.isShown());

        // Opening the editor scanned every preset, without a window.
        bool sawWindow = false;
        ASSERT_TRUE (RealWindow::pumpUntil (
            [&]
            {
                sawWindow =
                    sawWindow || shownAlertWindow() != nullptr || juce::Component::getCurrentlyModalComponent() != nullptr;
                return database.hasScanned() && ! database.isBusy();
            },
            60000));
        EXPECT_FALSE (sawWindow);
        EXPECT_EQ ((int)database.getCache().size(), 300);

        // "Rescan" in a browser of the editor (the sequencer screens that hold one stay hidden),
        // while another window elsewhere is the active one, as a host's main window often is:
        // the progress window shows inside the editor's bounds, and goes when done.
        editor->getTopLevelComponent()->setTopLeftPosition (0, 0);
        ASSERT_TRUE (window.waitUntilAtRest());
        juce::Component hostMain;
        hostMain.setSize (700, 400);
        RealWindow hostWindow (hostMain, "Host");
        hostMain.getTopLevelComponent()->setTopLeftPosition (1100, 700);
        ASSERT_TRUE (hostWindow.waitUntilAtRest());
        hostMain.getTopLevelComponent()->toFront (true);
        ASSERT_TRUE (RealWindow::pumpUntil (
            [&] { return juce::TopLevelWindow::getActiveTopLevelWindow() == hostMain.getTopLevelComponent(); }));
        TagBrowserComponent browser (database, model.getDialogs());
        editor->addChildComponent (browser);
        browser.getRescanButton().triggerClick();
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return shownAlertWindow() != nullptr; }));
        auto* progress = shownAlertWindow();
        EXPECT_EQ (progress->getName(), "Corvalis: Updating preset database...");
        ASSERT_TRUE (RealWindow::waitUntilAtRest (*progress));
        EXPECT_TRUE (editor->getScreenBounds().contains (progress->getScreenBounds()))
            << progress->getScreenBounds().toString() << " outside " << editor->getScreenBounds().toString();
        EXPECT_TRUE (RealWindow::pumpUntil ([&] { return ! database.isBusy() && shownAlertWindow() == nullptr; }, 30000));
        editor->removeChildComponent (&browser);
    }
    editor.reset();
    presets.deleteRecursively();
}
