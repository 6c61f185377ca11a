#include "storage/TagBrowserDataModel.h"
#include "base/UserFolders.h"
#include "storage/StrictXml.h"
#include "support/MessageRecorder.h"
#include "support/PresetTree.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sys/stat.h>

class TagBrowserModel : public ::testing::Test
{
protected:
    TagBrowserModel() { presets.createDirectory(); }
    ~TagBrowserModel() override { root.deleteRecursively(); }

    std::unique_ptr<TagBrowserDataModel> makeModel()
    {
        return std::make_unique<TagBrowserDataModel> (presets, "*.pge", "newPresetSelected", &loadSave);
    }

    /** A model whose read of the cache file has come in. */
    std::unique_ptr<TagBrowserDataModel> makeReadModel()
    {
        auto model = makeModel();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return model->hasReadCacheFile(); }, 30000));
        return model;
    }

    static std::set<juce::String> keysOf (TagBrowserDataModel& model)
    {
        std::set<juce::String> keys;
        for (const auto& file : model.getFoundFiles())
            keys.insert (model.getKey (file));
        return keys;
    }

    juce::File root = juce::File::createTempFile ("tagBrowser");
    juce::File presets = root.getChildFile ("presets");
    NullSettingsHost settings;
    LoadSave loadSave{ settings, "Dawnhollow", "1.0" };
};

TEST_F (TagBrowserModel, ThousandPresetsAreCachedRescannedSelectedAndSearched)
{
    constexpr int count = 1000;
    PresetTree::write (loadSave, presets, count);
    auto model = makeModel();
    MessageRecorder messages (*model);

    // First scan: every file analysed, the cache written, the change announced.
    EXPECT_TRUE (model->rescan());
    EXPECT_EQ ((int)model->getCache().size(), count);
    EXPECT_TRUE (model->getCacheFile().existsAsFile());
    EXPECT_EQ (messages.take(), juce::StringArray ({ "tagDataChange" }));
    EXPECT_TRUE (model->getTagNames().contains ("Trigger"));

    // Nothing changed: nothing written, nothing announced.
    const juce::Time old (2001, 0, 1, 0, 0);
    ASSERT_TRUE (model->getCacheFile().setLastModificationTime (old));
    EXPECT_FALSE (model->rescan());
    EXPECT_EQ (model->getCacheFile().getLastModificationTime(), old);
    EXPECT_TRUE (messages.take().isEmpty());

    // A fresh model reads the cache and finds nothing to do either.
    {
        auto again = makeReadModel();
        EXPECT_EQ ((int)again->getCache().size(), count);
        EXPECT_FALSE (again->rescan());
    }

    // Two tags of different names: exactly the files with both.
    model->toggleTag ({ "Rhythm", "Contains strum" });
    model->toggleTag ({ "Trigger", "Chords (Sequence)" });
    std::set<juce::String> expected;
    for (int i = 0; i < count; ++i)
        if (PresetTree::hasStrum (i) && PresetTree::triggerType (i) == 2)
            expected.insert (model->getKey (PresetTree::fileOf (presets, i)));
    EXPECT_EQ (keysOf (*model), expected);

    // Two values of one name: a file has one trigger, so nothing matches.
    model->toggleTag ({ "Trigger", "Single notes" });
    EXPECT_TRUE (model->getFoundFiles().isEmpty());

    // Search: any letter case, folder part included.
    model->clearSelection();
    model->setSearchString ("BASS");
    expected.clear();
    for (int i = 0; i < count; i += 3)
        expected.insert (model->getKey (PresetTree::fileOf (presets, i)));
    EXPECT_EQ (keysOf (*model), expected);
    model->setSearchString ("pack 3/SUB");
    for (const auto& key : keysOf (*model))
        EXPECT_TRUE (key.startsWith ("Pack 3/sub/")) << key;
    EXPECT_FALSE (keysOf (*model).empty());
    messages.take();

    // A changed file two seconds later is analysed again: its new trigger shows.
    const auto touched = PresetTree::fileOf (presets, 5);
    const auto key = model->getKey (touched);
    const auto modified = touched.getLastModificationTime();
    touched.replaceWithText (PresetTree::pageText (loadSave, 5, 0));
    touched.setLastModificationTime (modified + juce::RelativeTime::seconds (2.0));
    EXPECT_TRUE (model->rescan());
    EXPECT_TRUE (model->getCache().at (key).tags.contains (TagPair ("Trigger", "Single notes")));
    EXPECT_EQ (messages.take(), juce::StringArray ({ "tagDataChange" }));

    // One second is the clock's tolerance: the cached tags stay.
    const auto stamped = touched.getLastModificationTime();
    touched.replaceWithText (PresetTree::pageText (loadSave, 5, 1));
    touched.setLastModificationTime (stamped + juce::RelativeTime::seconds (1.0));
    EXPECT_FALSE (model->rescan());
    EXPECT_TRUE (model->getCache().at (key).tags.contains (TagPair ("Trigger", "Single notes")));

    // A deleted file is dropped and the cache rewritten.
    ASSERT_TRUE (PresetTree::fileOf (presets, 7).deleteFile());
    model->getCacheFile().setLastModificationTime (old);
    EXPECT_TRUE (model->rescan());
    EXPECT_EQ ((int)model->getCache().size(), count - 1);
    EXPECT_EQ (model->getCache().count (model->getKey (PresetTree::fileOf (presets, 7))), 0u);
    EXPECT_NE (model->getCacheFile().getLastModificationTime(), old);
    EXPECT_EQ (messages.take(), juce::StringArray ({ "tagDataChange" }));
}

TEST_F (TagBrowserModel, CacheFileIsReadStrictly)
{
    presets.getChildFile ("fileData.xml")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<files>\r\n"
                          "<file fileName=\"a.pge\" hashData=\"1 Jan 2020 1:00:00\" tags=\"word,Trigger:Single notes\"/>\r\n"
                          "<file fileName=\"b.pge\" tags=\"x:y\"/>\r\n"
                          "<file fileName=\"../outside.pge\" hashData=\"s\" tags=\"x:y\"/>\r\n"
                          "<file fileName=\"/etc/passwd\" hashData=\"s\" tags=\"x:y\"/>\r\n"
                          "<file fileName=\"sub/../../up.pge\" hashData=\"s\" tags=\"x:y\"/>\r\n"
                          "<other fileName=\"c.pge\" hashData=\"s\" tags=\"x:y\"/>\r\n"
                          "</files>\r\n");
    auto model = makeReadModel();
    ASSERT_EQ (model->getCache().size(), 1u);
    const auto& entry = model->getCache().at ("a.pge");
    EXPECT_EQ (entry.stamp, "1 Jan 2020 1:00:00");
    EXPECT_EQ (TagPair::joinTagList (entry.tags), ":,Trigger:Single notes");
    EXPECT_TRUE (model->saveFileData());
    EXPECT_TRUE (model->getCacheFile().loadFileAsString().contains ("tags=\":,Trigger:Single notes\""));
    EXPECT_FALSE (model->getCacheFile().loadFileAsString().contains ("outside"));

    // A foreign root leaves the cache as it is.
    presets.getChildFile ("fileData.xml").replaceWithText ("<file fileName=\"z.pge\" hashData=\"s\" tags=\"x:y\"/>");
    model->loadFileData();
    EXPECT_EQ (model->getCache().count ("a.pge"), 1u);
    EXPECT_EQ (model->getCache().count ("z.pge"), 0u);
}

// A model is made without reading its cache file: the read runs on a thread of its own, and the
// cache and its tags come in on the message thread when it ends.
TEST_F (TagBrowserModel, TheCacheFileIsReadOnAThreadAndItsTagsComeInWhenTheReadEnds)
{
    PresetTree::write (loadSave, presets, 30);
    makeModel()->rescan();
    ASSERT_TRUE (presets.getChildFile (TagBrowserDataModel::cacheFileName).existsAsFile());

    auto model = makeModel();
    MessageRecorder messages (*model);
    EXPECT_TRUE (model->getCache().empty());
    EXPECT_TRUE (model->getTagNames().isEmpty());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return model->hasReadCacheFile(); }, 30000));
    EXPECT_EQ ((int)model->getCache().size(), 30);
    EXPECT_TRUE (model->getTagNames().contains ("Trigger"));
    EXPECT_EQ (messages.take(), juce::StringArray ({ "tagDataChange" }));
    EXPECT_FALSE (model->rescan());
}

TEST_F (TagBrowserModel, ScanStaysInsideTheFolderAndWalksNoCircles)
{
    PresetTree::write (loadSave, presets, 12);
    const auto outside = root.getChildFile ("outside");
    PresetTree::write (loadSave, outside, 3);
    outside.getChildFile ("single.pge").replaceWithText (PresetTree::pageText (loadSave, 0, 0));

    // A link back up (a circle), a link out of the folder, a linked file from outside, and a link
    // to a folder inside.
    ASSERT_TRUE (presets.createSymbolicLink (presets.getChildFile ("Pack 1/loop"), true));
    ASSERT_TRUE (outside.createSymbolicLink (presets.getChildFile ("Pack 2/away"), true));
    ASSERT_TRUE (outside.getChildFile ("single.pge").createSymbolicLink (presets.getChildFile ("Pack 4/stolen.pge"), true));
    ASSERT_TRUE (presets.getChildFile ("Pack 5").createSymbolicLink (presets.getChildFile ("alias"), true));

    auto model = makeModel();
    model->rescan();
    juce::StringArray keys;
    for (const auto& [key, entry] : model->getCache())
        keys.add (key);
    EXPECT_EQ (keys.size(), 12) << keys.joinIntoString (", ").toStdString();
    for (const auto& key : keys)
    {
        EXPECT_FALSE (key.contains ("away") || key.contains ("stolen") || key.contains ("loop/")) << key;
        EXPECT_TRUE (isInsideFolder (model->getFile (key), presets));
    }
}

TEST_F (TagBrowserModel, RescanInTheWindowReplacesTheCacheOnTheMessageThread)
{
    PresetTree::write (loadSave, presets, 30);
    auto model = makeModel();
    MessageRecorder messages (*model);
    bool done = false;
    ASSERT_TRUE (model->startRescan (true, [&] { done = true; }));
    EXPECT_TRUE (model->isBusy());
    // A second request while the first runs is refused.
    EXPECT_FALSE (model->startRescan (false));
    EXPECT_FALSE (model->rescan());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return done; }, 30000));
    EXPECT_FALSE (model->isBusy());
    EXPECT_TRUE (model->hasScanned());
    EXPECT_EQ ((int)model->getCache().size(), 30);
    EXPECT_EQ (messages.take(), juce::StringArray ({ "tagDataChange" }));

    // Once scanned, rescanOnce does nothing.
    bool again = false;
    model->rescanOnce ([&] { again = true; });
    EXPECT_FALSE (model->isBusy());
    EXPECT_FALSE (again);
}

TEST_F (TagBrowserModel, ModelGoingAwayStopsItsScan)
{
    PresetTree::write (loadSave, presets, 200);
    auto model = makeModel();
    model->startRescan (true);
    model.reset(); // must neither hang nor touch the freed model
    SUCCEED();
}

// A cache of any shape is read without harm: nested far deeper than the framework's parser can
// take, with more entries than any folder holds, of bytes that are no UTF-8 or no XML, a folder
// in its place. It counts as no cache: the model starts empty, and the next scan writes the
// cache anew, also when the folder holds nothing to scan.
TEST_F (TagBrowserModel, AnyCacheThatIsNotOursCountsAsNoneAndIsRewritten)
{
    const auto cacheFile = presets.getChildFile (TagBrowserDataModel::cacheFileName);
    const auto entry = juce::String ("<file fileName=\"a.pge\" hashData=\"s\" tags=\"x:y\"/>");
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "nested 100,000 deep", ("<files>" + juce::String::repeatedString ("<file>", 100000)
                                  + juce::String::repeatedString ("</file>", 100000) + "</files>")
                                     .toStdString() },
        { "300,000 entries", ("<files>" + juce::String::repeatedString (entry, 300000) + "</files>").toStdString() },
        { "no UTF-8", "<files><file fileName=\"\xc0\xae\xc0\xae\xc0\xafx.pge\" hashData=\"s\" tags=\"x:y\"/></files>" },
        { "no XML", "files: a.pge" },
        { "empty", "" },
    };

    for (const bool withPresets : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (withPresets ? ", with presets" : ", empty folder"));
            presets.deleteRecursively();
            presets.createDirectory();
            if (withPresets)
                PresetTree::write (loadSave, presets, 4);
            cacheFile.deleteFile();
            ASSERT_TRUE (cacheFile.create() && cacheFile.appendData (c.bytes.data(), c.bytes.size()));

            auto model = makeReadModel();
            EXPECT_TRUE (model->getCache().empty());
            model->rescan();

            // What the scan wrote is a cache of ours that the next instance reads.
            auto again = makeReadModel();
            EXPECT_EQ ((int)again->getCache().size(), withPresets ? 4 : 0);
            const auto written = parseStrictXmlFile (cacheFile, XmlBounds::maxBytes);
            EXPECT_TRUE (written != nullptr && written->getTagName() == "files");
        }

    // A folder of that name (with something in it) is left alone and the cache stays in memory.
    cacheFile.deleteFile();
    ASSERT_TRUE (cacheFile.getChildFile ("notes.txt").create());
    auto model = makeModel();
    model->rescan();
    EXPECT_EQ ((int)model->getCache().size(), 4);
    EXPECT_TRUE (cacheFile.isDirectory());
}

// Folders nested far deeper than any package are walked only to a bound: a preset below it is
// left out, every preset above it is found.
TEST_F (TagBrowserModel, FoldersAreWalkedToABoundedDepth)
{
    const auto text = PresetTree::pageText (loadSave, 1, 0);
    auto folder = presets;
    juce::StringArray expected;
    for (int depth = 1; depth <= 60; ++depth)
    {
        folder = folder.getChildFile ("d");
        if (depth == 1 || depth == TagBrowserDataModel::maxFolderDepth || depth == TagBrowserDataModel::maxFolderDepth + 1
            || depth == 60)
        {
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (folder.getChildFile ("p.pge").replaceWithText (text));
            if (depth <= TagBrowserDataModel::maxFolderDepth)
                expected.add (TagBrowserDataModel::makeKey (presets, folder.getChildFile ("p.pge")));
        }
    }
    auto scanned = makeModel();
    scanned->rescan();
    juce::StringArray keys;
    for (const auto& [key, entry] : scanned->getCache())
        keys.add (key);
    expected.sort (false);
    keys.sort (false);
    EXPECT_EQ (keys, expected);
}

// A name whose bytes are no UTF-8 (an overlong "../../x.pge" in one name, an overlong ".." as a
// folder) is left out of the index, and no key of it names a path outside the folder; so is a
// name the framework would take for a path of its own ("~x.pge" at the top).
TEST_F (TagBrowserModel, NamesThatAreNoUtf8TextAreLeftOut)
{
    PresetTree::write (loadSave, presets, 2);
    const auto text = PresetTree::pageText (loadSave, 1, 0).toStdString();
    const auto root = presets.getFullPathName().toStdString();
    const auto writeRaw = [&] (const std::string& relative)
    {
        const auto path = root + "/" + relative;
        if (auto* f = std::fopen (path.c_str(), "wb"))
        {
            std::fwrite (text.data(), 1, text.size(), f);
            std::fclose (f);
            return true;
        }
        return false;
    };
    ASSERT_TRUE (writeRaw ("\xc0\xae\xc0\xae\xc0\xaf\xc0\xae\xc0\xae\xc0\xafx.pge"));
    ASSERT_EQ (::mkdir ((root + "/\xc0\xae\xc0\xae").c_str(), 0755), 0);
    ASSERT_TRUE (writeRaw ("\xc0\xae\xc0\xae/inside.pge"));
    ASSERT_TRUE (writeRaw ("~x.pge"));

    auto model = makeModel();
    model->rescan();
    juce::StringArray keys;
    for (const auto& [key, entry] : model->getCache())
    {
        keys.add (key);
        EXPECT_TRUE (model->isValidKey (key)) << key;
        EXPECT_TRUE (isInsideFolder (model->getFile (key), presets)) << key;
    }
    EXPECT_EQ (keys.size(), 2) << keys.joinIntoString (", ");
    for (const auto& file : model->getFoundFiles())
        EXPECT_TRUE (isInsideFolder (file, presets)) << file.getFullPathName();
}

TEST (TagPairText, ParseAndJoin)
{
    EXPECT_EQ (TagPair::parseTag (" Trigger : Single notes "), TagPair ("Trigger", "Single notes"));
    EXPECT_EQ (TagPair::parseTag ("word"), TagPair());
    EXPECT_EQ (TagPair::parseTag ("a:b:c"), TagPair());
    EXPECT_EQ (TagPair::parseTag ("\"a:b\":c"), TagPair ("\"a:b\"", "c"));
    const auto list = TagPair::parseTagList ("A:1,word,\"B,2\":3");
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[1], TagPair());
    EXPECT_EQ (list[2], TagPair ("\"B,2\"", "3"));
    EXPECT_EQ (TagPair::joinTagList (list), "A:1,:,\"B,2\":3");
}
