#include "core/VersionManager.h"
#include "base/EmbeddedResources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class FactoryInstall : public testing::Test
{
protected:
    void SetUp() override
    {
        root = TestHome::folder().getChildFile ("install-" + juce::String::toHexString (juce::Random().nextInt64()));
        ASSERT_TRUE (root.createDirectory());
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::File marker() const { return root.getChildFile ("settings/1.0.0"); }

    juce::File root;
};

TEST_F (FactoryInstall, FirstCheckInstallsFoldersFilesAndMarker)
{
    VersionManager manager (root, nullptr);
    ASSERT_TRUE (manager.needsFactoryContent());
    manager.extractFactoryContentIfNeeded (true);

    for (const auto* folder :
         { "data", "patterns", "presets", "presets_new", "settings", "themes", "data/sounds", "data/chord progressions" })
        EXPECT_TRUE (root.getChildFile (folder).isDirectory()) << folder;
    EXPECT_TRUE (root.getChildFile ("data/sounds/Grand Piano.sf3").existsAsFile());
    EXPECT_EQ (marker().loadFileAsString(), "true");
    EXPECT_EQ (manager.getVersionMarker(), marker());
    EXPECT_FALSE (manager.needsFactoryContent());
}

TEST_F (FactoryInstall, MarkerPresentMeansNothingIsWritten)
{
    VersionManager manager (root, nullptr);
    manager.extractFactoryContentIfNeeded (true);
    const auto soundFont = root.getChildFile ("data/sounds/Grand Piano.sf3");
    ASSERT_TRUE (soundFont.deleteFile());

    VersionManager second (root, nullptr);
    second.extractFactoryContentIfNeeded (true);
    EXPECT_TRUE (second.extractFactoryContent (nullptr));
    EXPECT_FALSE (soundFont.exists());
}

TEST_F (FactoryInstall, MissingMarkerReinstallsAndOverwritesFactoryFilesOnly)
{
    VersionManager (root, nullptr).extractFactoryContentIfNeeded (true);
    const auto soundFont = root.getChildFile ("data/sounds/Grand Piano.sf3");
    const auto original = soundFont.getSize();
    ASSERT_TRUE (soundFont.replaceWithText ("changed by the user"));
    const auto userFile = root.getChildFile ("data/sounds/mine.sf2");
    ASSERT_TRUE (userFile.replaceWithText ("mine"));
    ASSERT_TRUE (marker().deleteFile());

    VersionManager (root, nullptr).extractFactoryContentIfNeeded (true);
    EXPECT_EQ (soundFont.getSize(), original);
    EXPECT_EQ (userFile.loadFileAsString(), "mine");
    EXPECT_TRUE (marker().existsAsFile());
}

TEST_F (FactoryInstall, PartialInstallLeavesNoMarkerAndIsRetried)
{
    // A file where the "data" folder belongs makes every entry below it fail.
    ASSERT_TRUE (root.getChildFile ("data").replaceWithText ("in the way"));
    VersionManager manager (root, nullptr);
    EXPECT_FALSE (manager.extractFactoryContent (nullptr));
    EXPECT_FALSE (marker().exists());
    EXPECT_TRUE (root.getChildFile ("themes").isDirectory()) << "other entries go on";
    EXPECT_TRUE (manager.needsFactoryContent());

    ASSERT_TRUE (root.getChildFile ("data").deleteFile());
    EXPECT_TRUE (manager.extractFactoryContent (nullptr));
    EXPECT_TRUE (root.getChildFile ("data/sounds/Grand Piano.sf3").existsAsFile());
    EXPECT_TRUE (marker().existsAsFile());
}

juce::MemoryBlock makeZip (const std::vector<std::pair<juce::String, juce::String>>& entries, const juce::File& scratch)
{
    juce::ZipFile::Builder builder;
    int i = 0;
    for (const auto& [storedName, content] : entries)
    {
        const auto source = scratch.getChildFile ("source" + juce::String (i++));
        source.replaceWithText (content);
        builder.addFile (source, 0, storedName);
    }
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

TEST_F (FactoryInstall, HostileEntriesNeverLeaveTheTargetFolder)
{
    const auto scratch = root.getChildFile ("scratch");
    const auto target = root.getChildFile ("target/inner");
    ASSERT_TRUE (scratch.createDirectory() && target.createDirectory());
    const auto absolute = root.getChildFile ("absolute.txt");

    const auto zip = makeZip ({ { "../escaped1.txt", "x" },
                                { "sub/../../escaped2.txt", "x" },
                                { "..\\escaped3.txt", "x" },
                                { absolute.getFullPathName(), "x" },
                                { "sub/fine.txt", "fine" } },
                              scratch);

    {
        juce::ZipFile check (new juce::MemoryInputStream (zip, false), true);
        ASSERT_EQ (check.getNumEntries(), 5);
        EXPECT_EQ (check.getEntry (0)->filename, "../escaped1.txt") << "the archive really holds the hostile names";
    }

    EXPECT_FALSE (VersionManager::extractArchive (zip.getData(), zip.getSize(), target, nullptr));
    EXPECT_EQ (target.getChildFile ("sub/fine.txt").loadFileAsString(), "fine");
    for (const auto* name : { "escaped1.txt", "escaped2.txt", "escaped3.txt" })
    {
        EXPECT_FALSE (root.getChildFile ("target").getChildFile (name).exists()) << name;
        EXPECT_FALSE (root.getChildFile (name).exists()) << name;
    }
    EXPECT_FALSE (absolute.exists());
}

TEST_F (FactoryInstall, BrokenArchivesWriteNothing)
{
    const juce::String junk ("PK\x03\x04 this is not really a zip archive");
    for (const auto& bytes : { juce::MemoryBlock(), juce::MemoryBlock (junk.toRawUTF8(), junk.getNumBytesAsUTF8()) })
    {
        EXPECT_FALSE (VersionManager::extractArchive (bytes.getData(), bytes.getSize(), root, nullptr));
        EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}
} // namespace
