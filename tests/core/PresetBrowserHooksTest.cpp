#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/TagBrowserDataModel.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

class PresetBrowserHooks : public ::testing::Test
{
protected:
    PresetBrowserHooks()
    {
        getPresetsFolder().getChildFile ("fileData.xml").deleteFile();
        preset.getParentDirectory().createDirectory();
        PageModel page (model, 42);
        page.getPattern (0)->setFromText ("5|-|6|-");
        page.getPattern (0)->setActive (1, true);
        preset.replaceWithText (LoadSave::toDocumentText (*model.getLoadSave().writePageXml (page, 0, false)));
    }
    ~PresetBrowserHooks() override
    {
        preset.getParentDirectory().deleteRecursively();
        getPresetsFolder().getChildFile ("fileData.xml").deleteFile();
    }

    PluginModel model;
    juce::File preset = getPresetsFolder().getChildFile ("Hook Pack/Hook.pge");
};

TEST_F (PresetBrowserHooks, ChosenPresetLoadsIntoTheCurrentPageOnlyFromThePresetsFolder)
{
    MessageRecorder messages (model);
    auto& browser = model.getTagBrowserDataModel();

    browser.setSelectedPreset (preset.getFullPathName());
    model.actionListenerCallback ("newPresetSelected");
    EXPECT_EQ (model.getCurrentPage()->getPattern (0)->toTextWhole(), "5|-|6|-");
    EXPECT_TRUE (messages.take().contains ("scrollSequencerPageToTop"));

    // A path outside the presets folder is not read.
    const auto outside = TestHome::folder().getChildFile ("outside.pge");
    preset.copyFileTo (outside);
    model.getCurrentPage()->getPattern (0)->setFromText ("1|-");
    browser.setSelectedPreset (outside.getFullPathName());
    model.actionListenerCallback ("newPresetSelected");
    EXPECT_EQ (model.getCurrentPage()->getPattern (0)->toTextWhole(), "1|-");
    outside.deleteFile();
}

TEST_F (PresetBrowserHooks, FirstVisitOfThePresetPageScansAndDoubleClickLeavesIt)
{
    auto& browser = model.getTagBrowserDataModel();
    EXPECT_FALSE (browser.hasScanned());
    model.setMainScreenPage (1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return browser.hasScanned() && ! browser.isBusy(); }, 30000));
    EXPECT_EQ (browser.getCache().count ("Hook Pack/Hook.pge"), 1u);

    model.actionListenerCallback ("tagBrowserDoubleclick");
    EXPECT_EQ (model.getMainScreenPage(), 0);
}

TEST_F (PresetBrowserHooks, OpeningTheEditorRescansOnceAndAsksForTheGrid)
{
    auto& browser = model.getTagBrowserDataModel();
    MessageRecorder messages (browser);
    model.refreshFactoryContentAndPackages();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return browser.hasScanned() && ! browser.isBusy(); }, 30000));
    EXPECT_TRUE (browser.getCacheFile().existsAsFile());
    const auto received = messages.take();
    EXPECT_TRUE (received.contains ("rescanPackageBrowser")) << received.joinIntoString (",");

    model.refreshFactoryContentAndPackages();
    EXPECT_TRUE (messages.take().isEmpty());
}
