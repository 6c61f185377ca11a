/*
 * Tests the preset folder helpers on real files made under the presets folder and the new-presets
 * folder: display paths, listings and their sort order, the first preset of a package, and
 * clamping of the current preset folder. It also checks that NewPresetsListing delivers its result
 * asynchronously and ends on a tree whose links lead back into itself. SetUp rebuilds both trees
 * for each test and points the current folder at the presets root; TearDown restores that folder
 * and deletes the trees.
 */
#include "storage/PresetFolders.h"
#include "base/UserFolders.h"
#include "storage/NewPresetsListing.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

class PresetFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Deleting first keeps files left from an earlier run out of the listings.
        presets.deleteRecursively();
        getNewPresetsFolder().deleteRecursively();
        // The tree mixes a non-preset file, a nested folder, a name with a dot inside it, and a
        // folder whose only preset lies two levels down.
        for (auto* path : { "Top.pge", "Pack/Bass 1.pge", "Pack/bass 10.pge", "Pack/Bass 2.pge", "Pack/notes.txt",
                            "Pack/More/Lead.pge", "Packed/Keys 1.0.pge", "Deep/Only/Pad.pge" })
            ASSERT_TRUE (presets.getChildFile (path).create().wasOk());
        for (auto* path : { "b.pge", "Sub/a.pge", "Sub/skip.xml" })
            ASSERT_TRUE (getNewPresetsFolder().getChildFile (path).create().wasOk());
        setCurrentPresetFolder (presets);
    }

    void TearDown() override
    {
        // Resetting to the root keeps a folder set inside a test from carrying over to the next
        // test.
        setCurrentPresetFolder (presets);
        presets.deleteRecursively();
        getNewPresetsFolder().deleteRecursively();
    }

    const juce::File presets = getPresetsFolder();
};

TEST_F (PresetFolders, DisplayNames)
{
    // Inside the root the path is relative and without ".pge"; with a second folder given, it is
    // relative to that folder instead.
    EXPECT_EQ (presetFilePath (presets.getChildFile ("Pack/Bass 1.pge").getFullPathName()), "Pack/Bass 1");
    EXPECT_EQ (presetFilePath (presets.getChildFile ("Pack/Bass 1.pge").getFullPathName(), presets.getChildFile ("Pack")),
               "Bass 1");
    EXPECT_EQ (presetFilePath ("/elsewhere/Lead.pge"), "/elsewhere/Lead");
    // A folder whose name merely starts with the presets folder's name is not inside it.
    const auto sibling = presets.getSiblingFile (presets.getFileName() + "X").getChildFile ("A.pge");
    // dropLastCharacters (4) removes ".pge", so a look-alike sibling folder gets the full path
    // treatment like any outside file.
    EXPECT_EQ (presetFilePath (sibling.getFullPathName()), sibling.getFullPathName().dropLastCharacters (4));
}

TEST_F (PresetFolders, Listings)
{
    // Names sort by number, ignoring case ("Bass 2" before "bass 10"). Only .pge files directly in
    // the folder count, so notes.txt and More/Lead are left out. Only the extension is stripped,
    // as "Keys 1.0" shows. A path leading out of the root or a missing folder lists nothing.
    EXPECT_EQ (listPresetNames ("Pack"), juce::StringArray ({ "Bass 1", "Bass 2", "bass 10" }));
    EXPECT_EQ (listPresetNames (""), juce::StringArray ({ "Top" }));
    EXPECT_EQ (listPresetNames ("Packed"), juce::StringArray ({ "Keys 1.0" }));
    EXPECT_TRUE (listPresetNames ("../..").isEmpty());
    EXPECT_TRUE (listPresetNames ("Missing").isEmpty());
    // Deep is not listed because its only preset lies in a deeper subfolder.
    // pickFirstExistingPreset gives the first sorted name, or an empty string for such a folder.
    EXPECT_EQ (listPackageFolders(), juce::StringArray ({ "Pack", "Packed" }));
    // The new-presets listing descends into subfolders, keeps only .pge files and returns bare
    // names.
    EXPECT_EQ (listNewPresets(), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (pickFirstExistingPreset ("Pack"), "Bass 1");
    EXPECT_EQ (pickFirstExistingPreset ("Packed"), "Keys 1.0");
    EXPECT_EQ (pickFirstExistingPreset ("Deep"), "");
}

// Two links lead from the new presets' folder back to itself: the listing still ends, lists each
// file once, and runs on a thread of its own (its list comes in on the message thread).
TEST_F (PresetFolders, NewPresetsAreListedOnAThreadEachOnceWhereLinksLeadBack)
{
    const auto folder = getNewPresetsFolder();
    // Both links point back at the folder itself, one from the top level and one from a subfolder,
    // so a naive recursive walk would never end.
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Back"), true));
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Sub/Back again"), true));

    NewPresetsListing listing;
    std::optional<juce::Array<juce::File>> listed;
    listing.list ([&] (const juce::Array<juce::File>& files) { listed = files; });
    // The callback has not run when list returns, so the result is not delivered synchronously.
    EXPECT_FALSE (listed.has_value());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listed.has_value(); }, 30000));

    // Despite the two loops each file appears exactly once, in this order.
    EXPECT_EQ (*listed, juce::Array<juce::File> ({ folder.getChildFile ("Sub/a.pge"), folder.getChildFile ("b.pge") }));
    EXPECT_EQ (listNewPresets(), juce::StringArray ({ "a", "b" }));
}

TEST_F (PresetFolders, CurrentPresetFolder)
{
    struct Case
    {
        juce::File given;
        juce::File expected;
    };
    // A file gives its parent folder and an existing subfolder is kept. A missing folder, the
    // root's parent and a sibling outside the root all fall back to the root.
    const Case cases[] = {
        { presets.getChildFile ("Pack/Bass 1.pge"), presets.getChildFile ("Pack") },
        { presets.getChildFile ("Pack/More"), presets.getChildFile ("Pack/More") },
        { presets, presets },
        { presets.getChildFile ("Missing"), presets },
        { presets.getParentDirectory(), presets },
        { presets.getSiblingFile ("presets_new"), presets },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given.getFullPathName());
        // Setting Pack first shows that a rejected folder resets to the root rather than keeping
        // the previous choice.
        setCurrentPresetFolder (presets.getChildFile ("Pack"));
        setCurrentPresetFolder (c.given);
        EXPECT_EQ (getCurrentPresetFolder(), c.expected);
    }
}
