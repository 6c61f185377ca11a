/*
 * Tests how the plugin model and its tag browser react to preset events: a chosen preset loading
 * into the current page, the first visit of the preset page starting a scan, opening the editor
 * starting a background rescan, and a saved preset entering the index. Each test gets a fixture
 * that writes one page preset into a pack folder under the presets folder. The fixture removes
 * that folder and fileData.xml afterwards. Scans finish on their own time, so the tests pump
 * messages until the browser has scanned and is no longer busy, giving pumpMessagesUntil a limit
 * of 30000.
 */
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/PageFileService.h"
#include "storage/TagBrowserDataModel.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

class PresetBrowserHooks : public ::testing::Test
{
protected:
    PresetBrowserHooks()
    {
        // Removing fileData.xml first means no test starts from what an earlier test left behind.
        getPresetsFolder().getChildFile ("fileData.xml").deleteFile();
        // The pack folder must exist before replaceWithText can write the preset into it.
        preset.getParentDirectory().createDirectory();
        PageModel page (model, 42);
        // A pattern text that no default page has, so the load test can tell a loaded preset from
        // an untouched page.
        page.getPattern (0)->setFromText ("5|-|6|-");
        page.getPattern (0)->setActive (1, true);
        preset.replaceWithText (LoadSave::toDocumentText (*model.getLoadSave().writePageXml (page, 0, false)));
    }
    ~PresetBrowserHooks() override
    {
        // Removes the whole pack folder, including any files a test copied or saved into it.
        preset.getParentDirectory().deleteRecursively();
        getPresetsFolder().getChildFile ("fileData.xml").deleteFile();
    }

    PluginModel model;
    // The browser's cache keys are paths relative to the presets folder, so this file is found
    // under "Hook Pack/Hook.pge".
    juce::File preset = getPresetsFolder().getChildFile ("Hook Pack/Hook.pge");
};

TEST_F (PresetBrowserHooks, ChosenPresetLoadsIntoTheCurrentPageOnlyFromThePresetsFolder)
{
    MessageRecorder messages (model);
    auto& browser = model.getTagBrowserDataModel();

    // Selecting alone loads nothing; the "newPresetSelected" callback below reads the selection
    // and loads it.
    browser.setSelectedPreset (preset.getFullPathName());
    model.actionListenerCallback ("newPresetSelected");
    EXPECT_EQ (model.getCurrentPage()->getPattern (0)->toTextWhole(), "5|-|6|-");
    // A successful load also sends the model's listeners a request to scroll the sequencer page to
    // the top.
    EXPECT_TRUE (messages.take().contains ("scrollSequencerPageToTop"));

    // A path outside the presets folder is not read.
    const auto outside = TestHome::folder().getChildFile ("outside.pge");
    // The copy is a valid preset, so only its location keeps it from being loaded.
    preset.copyFileTo (outside);
    // A marker text: if the outside file were read, this would be replaced by "5|-|6|-".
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
    // Switching to main screen page 1 starts the first scan, which runs on until the pump sees it
    // done.
    model.setMainScreenPage (1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return browser.hasScanned() && ! browser.isBusy(); }, 30000));
    EXPECT_EQ (browser.getCache().count ("Hook Pack/Hook.pge"), 1u);

    // A double click in the browser returns the main screen to page 0.
    model.actionListenerCallback ("tagBrowserDoubleclick");
    EXPECT_EQ (model.getMainScreenPage(), 0);
}

TEST_F (PresetBrowserHooks, OpeningTheEditorRescansOnceAndAsksForTheGrid)
{
    auto& browser = model.getTagBrowserDataModel();
    MessageRecorder messages (browser);
    // The fixture deleted fileData.xml, so this first call has to scan and write a cache file.
    model.refreshFactoryContentAndPackages();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return browser.hasScanned() && ! browser.isBusy(); }, 30000));
    EXPECT_TRUE (browser.getCacheFile().existsAsFile());
    const auto received = messages.take();
    EXPECT_TRUE (received.contains ("rescanPackageBrowser")) << received.joinIntoString (",");

    model.refreshFactoryContentAndPackages();
    // A second call posts nothing, so the rescan runs once per model.
    EXPECT_TRUE (messages.take().isEmpty());
}

// Opening the editor with a cache and new presets, or without a cache: the scan runs on a thread
// of its own and nothing of it happens before the call returns; its result comes in later.
TEST_F (PresetBrowserHooks, OpeningTheEditorScansInTheBackground)
{
    for (const bool withCache : { true, false })
    {
        SCOPED_TRACE (withCache ? "with a cache" : "without a cache");
        // A new model in each pass, so neither pass sees scan state from the other.
        PluginModel instance;
        auto& fresh = instance.getTagBrowserDataModel();
        // With a cache, a synchronous rescan writes one before the added file exists, so the cache
        // is stale; without one, the cache file is deleted.
        if (withCache)
            ASSERT_TRUE (fresh.rescan());
        else
            fresh.getCacheFile().deleteFile();
        // The name ends in 0 or 1, so the two passes add different files.
        const auto added = getPresetsFolder().getChildFile ("Hook Pack/Added " + juce::String ((int)withCache) + ".pge");
        preset.copyFileTo (added);

        instance.refreshFactoryContentAndPackages();
        // Right after the call the browser is still busy and lacks the added file, so the scan did
        // not run on the calling thread.
        EXPECT_TRUE (fresh.isBusy());
        EXPECT_EQ (fresh.getCache().count (fresh.getKey (added)), 0u);

        ASSERT_TRUE (pumpMessagesUntil ([&] { return fresh.hasScanned() && ! fresh.isBusy(); }, 30000));
        EXPECT_EQ (fresh.getCache().count (fresh.getKey (added)), 1u);
        added.deleteFile();
    }
}

// A preset saved while no editor is open goes into the tag index, quietly; also when it is
// saved while a scan runs.
TEST_F (PresetBrowserHooks, ASavedPresetIsIndexedWithoutAWindow)
{
    auto& browser = model.getTagBrowserDataModel();
    auto& page = *model.getCurrentPage();
    const auto first = getPresetsFolder().getChildFile ("Hook Pack/Saved");
    const auto second = getPresetsFolder().getChildFile ("Hook Pack/Saved during a scan");

    // savePresetFile returns an empty File on failure; the path has no extension, yet the key
    // below ends in ".pge".
    ASSERT_NE (model.getPageFiles().savePresetFile (page, 0, first.getFullPathName(), nullptr), juce::File());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return browser.getCache().count ("Hook Pack/Saved.pge") == 1; }, 30000));

    // Starts a scan so that the next save lands while the browser is busy.
    ASSERT_TRUE (browser.startRescan (false));
    ASSERT_NE (model.getPageFiles().savePresetFile (page, 0, second.getFullPathName(), nullptr), juce::File());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return browser.getCache().count ("Hook Pack/Saved during a scan.pge") == 1; }, 30000));
    // Lets that scan finish before the fixture deletes the pack folder.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! browser.isBusy(); }, 30000));
}
