/*
 * Checks PageFileService, which saves and loads presets and patterns, keeps copy buffers for
 * patterns and pages, and opens container files, against a model host and scripted dialogs. Each
 * test starts from an empty presets folder set as the current preset folder, and the dialogs
 * record every message shown instead of showing it. Tests read the host's change number to check
 * how each load or paste counts as a change, and a MessageRecorder on the broadcaster captures the
 * notices the service sends.
 */
#include "storage/PageFileService.h"
#include "base/ContainerText.h"
#include "base/UserFolders.h"
#include "storage/ScriptedDialogs.h"
#include "storage/StorageFixture.h"
#include "support/MessageRecorder.h"

class PageFiles : public StorageFixture
{
protected:
    void SetUp() override
    {
        // Wipes whatever an earlier test left before the folder is made again.
        presets.deleteRecursively();
        ASSERT_TRUE (presets.createDirectory());
        // The scripted dialogs stand in for the user, so messages land in dialogs.messages.
        loadSave.setUserDialogs (&dialogs);
        setCurrentPresetFolder (presets);
    }
    void TearDown() override { presets.deleteRecursively(); }

    const juce::File presets = getPresetsFolder();
    ScriptedDialogs dialogs;
    juce::ActionBroadcaster broadcaster;
    // Members are built in declaration order, so broadcaster already exists when files takes it.
    PageFileService files{ loadSave, host, broadcaster };
};

TEST_F (PageFiles, SavingPresetsNamesThePageAfterTheFile)
{
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* presetName;
        const char* currentFolder;
    };
    // Each case gives the chosen name, the file actually written, the preset name the page gets
    // (the path below the presets folder without .pge), and the folder that becomes current.
    const Case cases[] = {
        { "Warm", "Warm.pge", "Warm", "" },
        { "Pack/Cold", "Pack/Cold.pge", "Pack/Cold", "Pack" },
        { "Loud.PgE", "Loud.PgE", "Loud", "" },
        { "Half.pge.txt", "Half.pge.txt.pge", "Half.pge.txt", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        ASSERT_TRUE (presets.getChildFile ("Pack").createDirectory());
        PageModel page (host, 0);
        fillPage (page);
        page.setPresetName ("Old");
        const auto file = files.savePresetFile (page, 0, presets.getChildFile (c.chosen).getFullPathName(), &page);
        EXPECT_EQ (file, presets.getChildFile (c.written));
        EXPECT_EQ (page.getPresetName(), c.presetName);
        EXPECT_EQ (getCurrentPresetFolder(), presets.getChildFile (c.currentFolder));
        auto element = juce::parseXML (file);
        ASSERT_NE (element, nullptr);
        // The saved file carries a presetName attribute that is present but empty.
        EXPECT_EQ (element->getStringAttribute ("presetName", "missing"), "");
        EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));
    }
    PageModel page (host, 0);
    // An empty path writes nothing and returns an empty File.
    EXPECT_EQ (files.savePresetFile (page, 0, "", &page), juce::File());
}

TEST_F (PageFiles, LoadingPresetsKeepsPlaybackSettingsAndCountsChanges)
{
    PageModel source (host, 0);
    fillPage (source);
    source.setSwing (0.7);
    const auto file = files.savePresetFile (source, 0, presets.getChildFile ("One").getFullPathName(), nullptr);

    PageModel target (host, 1);
    target.setSwing (0.6);
    target.setPresetName ("Mine");
    host.changeNumber = 997;
    host.loading = true; // the page's own messages count nothing now
    // A successful load copies the patterns but keeps the target's swing and preset name, and sets
    // the change number back to 0.
    EXPECT_TRUE (files.loadPresetFile (target, file));
    EXPECT_EQ (host.changeNumber, 0);
    EXPECT_DOUBLE_EQ (target.getSwing(), 0.6);
    EXPECT_EQ (target.getPresetName(), "Mine");
    EXPECT_EQ (target.getPattern (0)->toTextWhole(), source.getPattern (0)->toTextWhole());

    // A refused file counts a change as well and says why.
    ASSERT_TRUE (file.replaceWithText ("<pages/>"));
    EXPECT_FALSE (files.loadPresetFile (target, file));
    // The refusal adds one change on top of the 0 left by the load.
    EXPECT_EQ (host.changeNumber, 1);
    EXPECT_EQ (dialogs.messages, juce::StringArray ({ "Attention: Couldn't load file. Reason:\nFile format not compatible." }));

    // Missing or broken files change nothing and say nothing.
    ASSERT_TRUE (file.replaceWithText ("no xml"));
    EXPECT_FALSE (files.loadPresetFile (target, file));
    EXPECT_FALSE (files.loadPresetFile (target, file.getSiblingFile ("none.pge")));
    EXPECT_EQ (host.changeNumber, 1);
    EXPECT_EQ (dialogs.messages.size(), 1);
}

TEST_F (PageFiles, PatternFilesAndBuffer)
{
    PageModel page (host, 0);
    fillPage (page);
    auto* source = page.getPattern (1);
    source->setChannel (4);
    const auto file = presets.getChildFile ("plain");
    // The name has no extension; the pattern file is saved under it as given.
    ASSERT_TRUE (files.savePatternFile (*source, file));
    EXPECT_TRUE (file.existsAsFile());

    auto* target = page.getPattern (2);
    target->setWeight (9);
    EXPECT_TRUE (files.loadPatternFile (*target, file));
    EXPECT_EQ (target->toTextWhole(), source->toTextWhole());
    // Loading a pattern takes its steps but keeps the target's weight.
    EXPECT_EQ (target->getWeight(), 9);

    // A pattern with a newer version code is refused with the newer-version message.
    ASSERT_TRUE (file.replaceWithText (R"(<pattern versionCode="2.0"/>)"));
    EXPECT_FALSE (files.loadPatternFile (*target, file));
    EXPECT_EQ (dialogs.messages,
               juce::StringArray ({ juce::String ("Attention: Couldn't load file. Reason:\n") + LoadSave::newerVersionText }));

    MessageRecorder recorder (broadcaster);
    // Before anything is copied the pattern buffer is empty, so pasting fails and sends no notice.
    EXPECT_FALSE (files.pastePatternFromBuffer (*target));
    files.copyPatternToBuffer (*source);
    auto* third = page.getPattern (3);
    EXPECT_TRUE (files.pastePatternFromBuffer (*third));
    EXPECT_EQ (third->toTextWhole(), source->toTextWhole());
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "pastePatternIsPossibleNow" }));
}

TEST_F (PageFiles, PageBuffers)
{
    PageModel source (host, 0);
    fillPage (source);
    source.setSwing (0.65);
    source.setPresetName ("Named");
    PageModel other (host, 1);
    other.setTags ("second");

    MessageRecorder recorder (broadcaster);
    // The last argument picks one of two page buffers; both copies together send a single notice.
    files.copyPageToBuffer (source, 0, false);
    files.copyPageToBuffer (other, 1, true);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "pastePageIsPossibleNow" }));

    PageModel target (host, 2);
    host.loading = true;
    host.changeNumber = 0;
    // Pasting from the buffer filled with true brings in the other page's tags.
    EXPECT_TRUE (files.pastePageFromBuffer (target, true));
    EXPECT_EQ (target.getTags(), "second");
    EXPECT_TRUE (files.pastePageFromBuffer (target, false));
    EXPECT_DOUBLE_EQ (target.getSwing(), 0.65);
    EXPECT_EQ (target.getPresetName(), "Named");
    EXPECT_EQ (pageXml (target, true), pageXml (source, true));
    // Each of the two pastes counts one change.
    EXPECT_EQ (host.changeNumber, 2);
}

TEST_F (PageFiles, ContainerFilesGoByTheirName)
{
    // A name counts as a container when it ends with wkq in any case, even without a dot before
    // it.
    for (auto* name : { "a.wkq", "A.WKQ", "awkq", "x.pge" })
        EXPECT_EQ (PageFileService::isContainerFileName (name), juce::String (name) != "x.pge") << name;

    PageModel source (host, 0);
    fillPage (source);
    const auto file = presets.getChildFile ("page.wkq");
    ASSERT_TRUE (file.replaceWithText (encodeContainer (pageXml (source), "lyp1")));
    PageModel target (host, 1);
    files.openPresetOrContainerFile (target, file.getFullPathName());
    EXPECT_EQ (pageXml (target), pageXml (source));

    // A missing file and an empty path are both passed over without a message.
    files.openPresetOrContainerFile (target, presets.getFullPathName() + "/missing.wkq");
    files.openPresetOrContainerFile (target, "");
    EXPECT_TRUE (dialogs.messages.isEmpty());
}
