/*
 * Tests getTagsForFile and getPackageTag on page files written into a temporary folder. A file's
 * tags come in the order: the page's own comma-separated tags, then content tags derived from its
 * patterns, then a package tag taken from the folder path. Unreadable or missing files yield an
 * empty list. Reading tags must not grow the plug-in model's pattern pool, and the same service
 * must give the same answers when used from several threads at once.
 */
#include "core/PluginModel.h"
#include "patterns/TestPageHost.h"
#include "storage/LoadSave.h"
#include "support/PresetTree.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

class PresetTags : public ::testing::Test
{
protected:
    // createTempFile only names a unique path; the constructor makes it a folder and the
    // destructor removes it with everything inside.
    PresetTags() { root.createDirectory(); }
    ~PresetTags() override { root.deleteRecursively(); }

    // Builds a single page on its own host, lets fill set it up, and writes it as page 0 under
    // root, creating the parent folder first.
    juce::File writePage (const juce::String& relative, const std::function<void (PageModel&)>& fill)
    {
        TestPageHost host;
        PageModel page (host, 0);
        fill (page);
        const auto file = root.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (LoadSave::toDocumentText (*loadSave.writePageXml (page, 0, false)));
        return file;
    }

    juce::File root = juce::File::createTempFile ("presetTags");
    NullSettingsHost settings;
    LoadSave loadSave{ settings, "Dawnhollow", "1.0" };
};

TEST_F (PresetTags, PageTagsComeFirstThenContentThenPackage)
{
    const auto file = writePage ("presets/Pack A/sub/x.pge",
                                 [] (PageModel& page)
                                 {
                                     page.setTags ("Pad,Slow");
                                     page.setPatternTriggerType (1);
                                     page.getPattern (0)->setFromText ("0|#|1|-");
                                     page.getPattern (0)->setActive (1, true);
                                 });
    // "Pad,Slow" splits into two tags. The package tag comes from "Pack A", the first folder below
    // presets, even though the file sits one folder deeper.
    const juce::StringArray expected{ "Pad",
                                      "Slow",
                                      "Trigger:Chords (Restart)",
                                      "Patterns:One pattern group",
                                      "Patterns:Only melodic",
                                      "Rhythm:Without triplets",
                                      "Rhythm:Contains stop symbols",
                                      "Rhythm:Without volume changes",
                                      "Rhythm:Without strum",
                                      "Melody:Without octave jumps",
                                      "Melody:Contains melodic notes",
                                      "Melody:Needs no scale",
                                      "Package:Pack A" };
    EXPECT_EQ (loadSave.getTagsForFile (file, {}), expected);
}

TEST_F (PresetTags, ContentOfTwoGroupsWithChordsStrumAndVolume)
{
    const auto file = writePage ("presets/loose.pge",
                                 [] (PageModel& page)
                                 {
                                     page.setPatternTriggerType (2);
                                     page.getPattern (0)->setFromText ("0V(80)S(2)|-");
                                     page.getPattern (0)->setMode (2);
                                     page.getPattern (0)->setNoteLength (16);
                                     page.getPattern (0)->setActive (1, true);
                                     page.getPattern (1)->setFromText ("0B|-");
                                     page.getPattern (1)->setActive (1, true);
                                 });
    // The trailing blank in "Patterns:Many pattern groups " is part of the expected text, so any
    // change to that label must keep it.
    const juce::StringArray expected{ "Trigger:Chords (Sequence)",       "Patterns:Many pattern groups ",
                                      "Patterns:Mixed chords + melodic", "Rhythm:Contains triplets",
                                      "Rhythm:Without stop symbols",     "Rhythm:Contains volume changes",
                                      "Rhythm:Contains strum",           "Melody:Contains octave jumps",
                                      "Melody:Without melodic notes",    "Melody:Needs no scale" };
    EXPECT_EQ (loadSave.getTagsForFile (file, {}), expected);
}

TEST_F (PresetTags, UnreadableFilesAndEmptyPagesGiveNoContentTags)
{
    const auto junk = root.getChildFile ("presets/junk.pge");
    junk.getParentDirectory().createDirectory();
    junk.replaceWithText ("not xml at all");
    // A file that is not XML and a file that does not exist both yield an empty list rather than
    // an error.
    EXPECT_TRUE (loadSave.getTagsForFile (junk, {}).isEmpty());
    EXPECT_TRUE (loadSave.getTagsForFile (root.getChildFile ("missing.pge"), {}).isEmpty());

    // A comma inside quotes does not split, and the quotes are kept in the tag. For this page the
    // result is only the two page tags, with no content or package tag.
    const auto empty = writePage ("presets/Pack/empty.pge", [] (PageModel& page) { page.setTags ("\"a,b\",c"); });
    EXPECT_EQ (loadSave.getTagsForFile (empty, {}), juce::StringArray ({ "\"a,b\"", "c" }));
}

TEST_F (PresetTags, PackageTagComesFromTheFolderNamesAboveTheFile)
{
    const auto presets = root.getChildFile ("presets");
    presets.getChildFile ("Pack/sub").createDirectory();
    // The package is the first folder below a folder named exactly "presets", for files at most
    // two levels below it. Folders themselves also yield their top folder. A file directly in
    // presets, a deeper file, "Presets" in another letter case or a path elsewhere gives an empty
    // string. Most of these files do not exist, so the answer rests on the path alone.
    const std::vector<std::pair<juce::File, juce::String>> cases{
        { presets.getChildFile ("Pack A/sub/x.pge"), "Package:Pack A" },
        { presets.getChildFile ("Pack A/x.pge"), "Package:Pack A" },
        { presets.getChildFile ("x.pge"), "" },
        { presets.getChildFile ("Pack A/sub/deeper/x.pge"), "" },
        { presets.getChildFile ("Pack"), "Package:Pack" },
        { presets.getChildFile ("Pack/sub"), "Package:Pack" },
        { root.getChildFile ("Presets/Pack/x.pge"), "" },
        { root.getChildFile ("elsewhere/Pack/x.pge"), "" },
        { juce::File ("/x.pge"), "" },
    };
    for (const auto& [file, tag] : cases)
        EXPECT_EQ (loadSave.getPackageTag (file), tag) << file.getFullPathName();
}

TEST_F (PresetTags, ReadsLeaveThePluginModelAloneAndMayRunOnSeveralThreads)
{
    // The reference tags for all 40 files are computed serially first, on a separate service.
    PresetTree::write (loadSave, root.getChildFile ("presets"), 40);
    juce::Array<juce::File> files;
    juce::StringArray expected;
    for (int i = 0; i < 40; ++i)
    {
        files.add (PresetTree::fileOf (root.getChildFile ("presets"), i));
        expected.add (loadSave.getTagsForFile (files.getLast(), {}).joinIntoString ("|"));
    }

    // The same service as the plug-in model's, reading on four threads while the pool is watched.
    PluginModel model;
    const auto poolSize = model.getPatternPool().size();
    auto& shared = model.getLoadSave();
    std::vector<juce::StringArray> results (4);
    std::vector<std::thread> threads;
    // t is captured by value so each thread fills only its own slot. results is sized before any
    // thread starts, so no slot moves while they write.
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back (
            [&, t]
            {
                for (const auto& file : files)
                    results[t].add (shared.getTagsForFile (file, {}).joinIntoString ("|"));
            });
    for (auto& thread : threads)
        thread.join();

    for (const auto& result : results)
        EXPECT_EQ (result, expected);
    EXPECT_EQ (model.getPatternPool().size(), poolSize);
}
