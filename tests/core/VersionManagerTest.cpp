#include "core/VersionManager.h"
#include "base/EmbeddedResources.h"
#include "base/FileLock.h"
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

/** The archive with the compressed data of its deflated entry damaged: the entry's stream ends
    early or gives other bytes than the entry's size says. */
juce::MemoryBlock damageDeflatedEntry (juce::MemoryBlock zip, const juce::String& name)
{
    auto* bytes = static_cast<juce::uint8*> (zip.getData());
    const auto nameBytes = name.toStdString();
    for (size_t at = 0; at + 30 + nameBytes.size() < zip.getSize(); ++at)
    {
        if (bytes[at] != 'P' || bytes[at + 1] != 'K' || bytes[at + 2] != 3 || bytes[at + 3] != 4)
            continue;
        const auto read16 = [bytes] (size_t i) { return static_cast<size_t> (bytes[i] | (bytes[i + 1] << 8)); };
        const auto read32 = [&read16] (size_t i) { return read16 (i) | (read16 (i + 2) << 16); };
        const auto nameLength = read16 (at + 26);
        if (std::string (reinterpret_cast<const char*> (bytes + at + 30), nameLength) != nameBytes)
            continue;
        const auto dataStart = at + 30 + nameLength + read16 (at + 28);
        const auto compressedSize = read32 (at + 18);
        for (size_t i = compressedSize / 3; i < compressedSize * 2 / 3; ++i)
            bytes[dataStart + i] = 0xFF;
        break;
    }
    return zip;
}

juce::MemoryBlock makeDeflatedZip (const juce::String& name, const juce::String& content, const juce::File& scratch)
{
    const auto source = scratch.getChildFile ("deflated-source");
    source.replaceWithText (content, false, false, "\n");
    juce::ZipFile::Builder builder;
    builder.addFile (source, 9, name);
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::StringArray partFilesBelow (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.part"))
        names.add (file.getRelativePathFrom (folder));
    return names;
}

TEST_F (FactoryInstall, AnEntryThatCannotBeWrittenWholeLeavesTheFileItReplacesAndNoPartFile)
{
    const auto scratch = root.getChildFile ("scratch");
    const auto target = root.getChildFile ("target");
    ASSERT_TRUE (scratch.createDirectory() && target.createDirectory());
    juce::String content;
    for (int line = 0; line < 400; ++line)
        content << "line " << line << " of the progression text, repeated so that it compresses\n";

    const auto intact = makeDeflatedZip ("data/long.txt", content, scratch);
    ASSERT_TRUE (VersionManager::extractArchive (intact.getData(), intact.getSize(), target, nullptr));
    EXPECT_EQ (target.getChildFile ("data/long.txt").loadFileAsString(), content);

    // Damaged data: the file there stays as it was, nothing half written takes its place.
    const auto installed = target.getChildFile ("data/long.txt");
    ASSERT_TRUE (installed.replaceWithText ("the file before"));
    const auto damaged = damageDeflatedEntry (intact, "data/long.txt");
    ASSERT_NE (damaged, intact);
    EXPECT_FALSE (VersionManager::extractArchive (damaged.getData(), damaged.getSize(), target, nullptr));
    EXPECT_EQ (installed.loadFileAsString(), "the file before");

    // A folder where the file belongs: the rename fails, the folder and what it holds stay.
    ASSERT_TRUE (installed.deleteFile() && installed.createDirectory());
    ASSERT_TRUE (installed.getChildFile ("mine.txt").replaceWithText ("mine"));
    EXPECT_FALSE (VersionManager::extractArchive (intact.getData(), intact.getSize(), target, nullptr));
    EXPECT_EQ (installed.getChildFile ("mine.txt").loadFileAsString(), "mine");

    EXPECT_EQ (partFilesBelow (target), juce::StringArray()) << "no temporary file is left behind";
}

TEST_F (FactoryInstall, AnEntryThroughALinkedFolderIsRefused)
{
    const auto scratch = root.getChildFile ("scratch");
    const auto target = root.getChildFile ("target");
    const auto elsewhere = root.getChildFile ("elsewhere");
    ASSERT_TRUE (scratch.createDirectory() && target.createDirectory() && elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.createSymbolicLink (target.getChildFile ("data"), true));

    const auto zip = makeZip ({ { "data/sounds/x.sf2", "x" }, { "themes/fine.txt", "fine" } }, scratch);
    EXPECT_FALSE (VersionManager::extractArchive (zip.getData(), zip.getSize(), target, nullptr));
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (target.getChildFile ("themes/fine.txt").loadFileAsString(), "fine");
}

TEST_F (FactoryInstall, WhileAnotherHoldsTheLockTheDirectInstallWaitsOnATimerAndThenInstalls)
{
    VersionManager manager (root, nullptr);
    ASSERT_TRUE (root.getChildFile ("settings").createDirectory());
    FileLock otherProcess (manager.getInstallLockFile());
    ASSERT_EQ (otherProcess.tryAcquire(), FileLock::Attempt::acquired);

    bool done = false;
    manager.extractFactoryContentIfNeeded (true, [&done] { done = true; });
    EXPECT_FALSE (done) << "the call never waits for the lock";
    EXPECT_TRUE (manager.isExtractionRunning());
    EXPECT_FALSE (manager.extractFactoryContent (nullptr)) << "nor does a call on the message thread";
    EXPECT_FALSE (root.getChildFile ("data").exists());

    otherProcess.release();
    ASSERT_TRUE (pumpMessagesUntil ([&done] { return done; }));
    EXPECT_FALSE (manager.isExtractionRunning());
    EXPECT_TRUE (root.getChildFile ("data/sounds/Grand Piano.sf3").existsAsFile());
    EXPECT_EQ (marker().loadFileAsString(), "true");
}

TEST_F (FactoryInstall, AProcessThatWaitedWhileAnotherInstalledInstallsNothing)
{
    VersionManager manager (root, nullptr);
    ASSERT_TRUE (root.getChildFile ("settings").createDirectory());
    FileLock otherProcess (manager.getInstallLockFile());
    ASSERT_EQ (otherProcess.tryAcquire(), FileLock::Attempt::acquired);

    bool done = false;
    manager.extractFactoryContentIfNeeded (true, [&done] { done = true; });
    ASSERT_TRUE (manager.isExtractionRunning());
    // The other process ends its install: the marker last, then the lock.
    ASSERT_TRUE (marker().replaceWithText ("true"));
    otherProcess.release();

    ASSERT_TRUE (pumpMessagesUntil ([&done] { return done; }));
    EXPECT_FALSE (root.getChildFile ("data").exists()) << "the marker is checked again under the lock";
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
