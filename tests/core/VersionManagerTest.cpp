/*
 * Exercises VersionManager in a fresh, randomly named folder per test. The tests cover installing
 * the embedded factory archive with its marker under settings, and extracting archives built in
 * memory with awkward names, damaged data or linked folders. They also cover install and repair
 * while a FileLock taken in the test holds the install lock, and the repair at start that rewrites
 * factory files holding their archive entry twice over. The embedded archive is read once into a
 * map of entry bytes by name, which the repair cases arrange files from and compare against.
 * FactoryRepair starts each test from a finished install, so every factory file and the marker are
 * in place.
 */
#include "core/VersionManager.h"
#include "base/EmbeddedResources.h"
#include "base/FileLock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <optional>

namespace
{
class FactoryInstall : public testing::Test
{
protected:
    void SetUp() override
    {
        // A random hex suffix gives each test its own folder under the test home, so leftovers
        // from one test cannot make another's install look finished.
        root = TestHome::folder().getChildFile ("install-" + juce::String::toHexString (juce::Random().nextInt64()));
        ASSERT_TRUE (root.createDirectory());
    }
    void TearDown() override { root.deleteRecursively(); }

    // The version marker. Once an install finishes it holds the text "true", and the tests take
    // its presence as a finished install.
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
    // The marker is exactly the file the manager reports as its version marker.
    EXPECT_EQ (marker().loadFileAsString(), "true");
    EXPECT_EQ (manager.getVersionMarker(), marker());
    EXPECT_FALSE (manager.needsFactoryContent());
}

TEST_F (FactoryInstall, MarkerPresentMeansNothingIsWritten)
{
    VersionManager manager (root, nullptr);
    manager.extractFactoryContentIfNeeded (true);
    const auto soundFont = root.getChildFile ("data/sounds/Grand Piano.sf3");
    // A factory file is deleted after the install so the test can see whether a second manager
    // writes anything.
    ASSERT_TRUE (soundFont.deleteFile());

    VersionManager second (root, nullptr);
    second.extractFactoryContentIfNeeded (true);
    // Even the explicit extract reports success without writing anything while the marker exists.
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

    // Without the marker the install runs again. The factory file the user changed is overwritten
    // back to its original size, while a file that is not in the archive is kept.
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
    // The install reports failure and writes no marker, yet entries outside "data" still go in.
    EXPECT_FALSE (manager.extractFactoryContent (nullptr));
    EXPECT_FALSE (marker().exists());
    EXPECT_TRUE (root.getChildFile ("themes").isDirectory()) << "other entries go on";
    EXPECT_TRUE (manager.needsFactoryContent());

    // Once the obstacle is gone, the same manager installs in full, since the missing marker left
    // it needing content.
    ASSERT_TRUE (root.getChildFile ("data").deleteFile());
    EXPECT_TRUE (manager.extractFactoryContent (nullptr));
    EXPECT_TRUE (root.getChildFile ("data/sounds/Grand Piano.sf3").existsAsFile());
    EXPECT_TRUE (marker().existsAsFile());
}

// Builds a zip in memory whose entries carry exactly the given stored names, including names with
// .. or absolute paths. Each content is written to a scratch file and added at compression level
// 0, so every entry is stored uncompressed.
juce::MemoryBlock makeZip (const std::vector<std::pair<juce::String, juce::String>>& entries, const juce::File& scratch)
{
    juce::ZipFile::Builder builder;
    int i = 0;
    for (const auto& [storedName, content] : entries)
    {
        // Each entry gets a distinct source file, so no entry's content overwrites another's.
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

    // The first four names would land outside the target: a parent step, a parent step after a
    // subfolder, a parent step with a backslash, and an absolute path. The fifth is an ordinary
    // entry.
    const auto zip = makeZip ({ { "../escaped1.txt", "x" },
                                { "sub/../../escaped2.txt", "x" },
                                { "..\\escaped3.txt", "x" },
                                { absolute.getFullPathName(), "x" },
                                { "sub/fine.txt", "fine" } },
                              scratch);

    {
        // Reads the archive back to show the builder kept the names unchanged, so the test cannot
        // pass merely because the names were altered on the way in.
        juce::ZipFile check (new juce::MemoryInputStream (zip, false), true);
        ASSERT_EQ (check.getNumEntries(), 5);
        EXPECT_EQ (check.getEntry (0)->filename, "../escaped1.txt") << "the archive really holds the hostile names";
    }

    // The call reports failure because of the refused entries, but it still writes the ordinary
    // one.
    EXPECT_FALSE (VersionManager::extractArchive (zip.getData(), zip.getSize(), target, nullptr));
    EXPECT_EQ (target.getChildFile ("sub/fine.txt").loadFileAsString(), "fine");
    for (const auto* name : { "escaped1.txt", "escaped2.txt", "escaped3.txt" })
    {
        // The target is root/target/inner, so the escaped names are looked for both in root/target
        // and in root.
        EXPECT_FALSE (root.getChildFile ("target").getChildFile (name).exists()) << name;
        EXPECT_FALSE (root.getChildFile (name).exists()) << name;
    }
    EXPECT_FALSE (absolute.exists());
}

/** The archive with the compressed data of its deflated entry damaged: the entry's stream ends
    early or gives other bytes than the entry's size says. */
juce::MemoryBlock damageDeflatedEntry (juce::MemoryBlock zip, const juce::String& name)
{
    // Scans for each zip local file header, which starts with the signature "PK" 3 4 and has a
    // fixed part of 30 bytes. The compressed size sits at offset 18, the name length at 26 and the
    // extra field length at 28, all little-endian.
    auto* bytes = static_cast<juce::uint8*> (zip.getData());
    const auto nameBytes = name.toStdString();
    for (size_t at = 0; at + 30 + nameBytes.size() < zip.getSize(); ++at)
    {
        if (bytes[at] != 'P' || bytes[at + 1] != 'K' || bytes[at + 2] != 3 || bytes[at + 3] != 4)
            continue;
        const auto read16 = [bytes] (size_t i) { return static_cast<size_t> (bytes[i] | (bytes[i + 1] << 8)); };
        const auto read32 = [&read16] (size_t i) { return read16 (i) | (read16 (i + 2) << 16); };
        const auto nameLength = read16 (at + 26);
        // Headers of other entries are skipped by comparing the stored name.
        if (std::string (reinterpret_cast<const char*> (bytes + at + 30), nameLength) != nameBytes)
            continue;
        // The entry's data starts after the fixed header, the name and the extra field.
        const auto dataStart = at + 30 + nameLength + read16 (at + 28);
        const auto compressedSize = read32 (at + 18);
        // Overwrites the middle third of the compressed bytes with 0xFF. For example, a 900-byte
        // stream has bytes 300 to 599 changed, so its start still decodes and the failure comes
        // partway through.
        for (size_t i = compressedSize / 3; i < compressedSize * 2 / 3; ++i)
            bytes[dataStart + i] = 0xFF;
        // Only the first matching entry is damaged.
        break;
    }
    return zip;
}

// Builds a one-entry archive at compression level 9, so unlike makeZip's stored entries this one
// is deflated, which is what damageDeflatedEntry needs.
juce::MemoryBlock makeDeflatedZip (const juce::String& name, const juce::String& content, const juce::File& scratch)
{
    const auto source = scratch.getChildFile ("deflated-source");
    // Written with no Unicode header and with \n line ends, so the file's bytes match the content
    // exactly.
    source.replaceWithText (content, false, false, "\n");
    juce::ZipFile::Builder builder;
    builder.addFile (source, 9, name);
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// Lists every *.part file anywhere below the folder, as paths relative to it, so tests can check
// that no temporary file of an install stays behind.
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
    // Four hundred similar lines make a deflated stream long enough that damaging its middle third
    // leaves a readable start.
    for (int line = 0; line < 400; ++line)
        content << "line " << line << " of the progression text, repeated so that it compresses\n";

    const auto intact = makeDeflatedZip ("data/long.txt", content, scratch);
    ASSERT_TRUE (VersionManager::extractArchive (intact.getData(), intact.getSize(), target, nullptr));
    EXPECT_EQ (target.getChildFile ("data/long.txt").loadFileAsString(), content);

    // Damaged data: the file there stays as it was, nothing half written takes its place.
    const auto installed = target.getChildFile ("data/long.txt");
    ASSERT_TRUE (installed.replaceWithText ("the file before"));
    const auto damaged = damageDeflatedEntry (intact, "data/long.txt");
    // Guards against the damage helper not finding the entry, which would leave the archive
    // unchanged and make the next check meaningless.
    ASSERT_NE (damaged, intact);
    EXPECT_FALSE (VersionManager::extractArchive (damaged.getData(), damaged.getSize(), target, nullptr));
    EXPECT_EQ (installed.loadFileAsString(), "the file before");

    // A folder where the file belongs: the rename fails, the folder and what it holds stay.
    ASSERT_TRUE (installed.deleteFile() && installed.createDirectory());
    ASSERT_TRUE (installed.getChildFile ("mine.txt").replaceWithText ("mine"));
    EXPECT_FALSE (VersionManager::extractArchive (intact.getData(), intact.getSize(), target, nullptr));
    EXPECT_EQ (installed.getChildFile ("mine.txt").loadFileAsString(), "mine");

    // Neither failure leaves its temporary .part file behind.
    EXPECT_EQ (partFilesBelow (target), juce::StringArray()) << "no temporary file is left behind";
}

TEST_F (FactoryInstall, AnEntryThroughALinkedFolderIsRefused)
{
    const auto scratch = root.getChildFile ("scratch");
    const auto target = root.getChildFile ("target");
    const auto elsewhere = root.getChildFile ("elsewhere");
    ASSERT_TRUE (scratch.createDirectory() && target.createDirectory() && elsewhere.createDirectory());
    // target/data is a link to elsewhere, so an entry under data would be written outside the
    // target.
    ASSERT_TRUE (elsewhere.createSymbolicLink (target.getChildFile ("data"), true));

    const auto zip = makeZip ({ { "data/sounds/x.sf2", "x" }, { "themes/fine.txt", "fine" } }, scratch);
    // The entry through the link is refused and elsewhere stays empty, while the unrelated entry
    // is still written.
    EXPECT_FALSE (VersionManager::extractArchive (zip.getData(), zip.getSize(), target, nullptr));
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (target.getChildFile ("themes/fine.txt").loadFileAsString(), "fine");
}

TEST_F (FactoryInstall, WhileAnotherHoldsTheLockTheDirectInstallWaitsOnATimerAndThenInstalls)
{
    VersionManager manager (root, nullptr);
    ASSERT_TRUE (root.getChildFile ("settings").createDirectory());
    // A FileLock on the manager's install lock file, taken here, holds the lock as another process
    // would.
    FileLock otherProcess (manager.getInstallLockFile());
    ASSERT_EQ (otherProcess.tryAcquire(), FileLock::Attempt::acquired);

    bool done = false;
    // The callback reports when the deferred install has finished.
    manager.extractFactoryContentIfNeeded (true, [&done] { done = true; });
    EXPECT_FALSE (done) << "the call never waits for the lock";
    EXPECT_TRUE (manager.isExtractionRunning());
    // While the lock is held, the explicit extract gives up instead of blocking.
    EXPECT_FALSE (manager.extractFactoryContent (nullptr)) << "nor does a call on the message thread";
    EXPECT_FALSE (root.getChildFile ("data").exists());

    otherProcess.release();
    // Pumps the message loop so the timer can try again. After the release it installs and calls
    // back.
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
    // Once the waiting manager gets the lock it finds the marker and writes no data folder.
    EXPECT_FALSE (root.getChildFile ("data").exists()) << "the marker is checked again under the lock";
}

/** The embedded factory archive, and its file entries' bytes by name. */
struct FactoryArchive
{
    FactoryArchive()
    {
        int size = 0;
        // The archive embedded in the binary. A negative size counts as zero bytes.
        data = getEmbeddedResource ("factorydataCorvalis_zip", size);
        bytes = static_cast<size_t> (juce::jmax (0, size));
        // Without the resource the map stays empty. FactoryRepair's SetUp checks for that before
        // any repair test runs.
        if (data == nullptr)
            return;
        juce::ZipFile zip (new juce::MemoryInputStream (data, bytes, false), true);
        // Names ending in / are folder entries and are skipped. Only entries whose stream opens
        // are read.
        for (int i = 0; i < zip.getNumEntries(); ++i)
            if (const auto& name = zip.getEntry (i)->filename; ! name.endsWithChar ('/'))
                if (std::unique_ptr<juce::InputStream> in{ zip.createStreamForEntry (i) })
                    in->readIntoMemoryBlock (entries[name]);
    }

    // The names of the .cps entries, sorted case-sensitively, so a case's progression index always
    // picks the same file.
    juce::StringArray progressions() const
    {
        juce::StringArray names;
        for (const auto& [name, content] : entries)
            if (name.endsWith (".cps"))
                names.add (name);
        names.sort (false);
        return names;
    }

    const void* data = nullptr;
    size_t bytes = 0;
    std::map<juce::String, juce::MemoryBlock> entries;
};

// Built on first use and shared by every test, so the archive is read once per run.
const FactoryArchive& factoryArchive()
{
    static const FactoryArchive archive;
    return archive;
}

constexpr const char* pianoEntry = "data/sounds/Grand Piano.sf3";

// The bytes followed by themselves, which is the doubled content the repair looks for.
juce::MemoryBlock twice (const juce::MemoryBlock& bytes)
{
    auto doubled = bytes;
    doubled.append (bytes.getData(), bytes.getSize());
    return doubled;
}

// XOR with a nonzero mask always changes the last byte, so the result keeps its size but differs
// at the end.
juce::MemoryBlock withLastByteChanged (juce::MemoryBlock bytes)
{
    bytes[bytes.getSize() - 1] = static_cast<char> (bytes[bytes.getSize() - 1] ^ 0x5A);
    return bytes;
}

juce::MemoryBlock concatenated (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    auto both = first;
    both.append (second.getData(), second.getSize());
    return both;
}

/** How an installed factory file is found at a start, and whether the start rewrites it. */
struct InstalledFileCase
{
    // Printed with a failing expectation to name the case.
    const char* what;
    int progression; // index into the archive's progressions; -1 for the piano
    std::function<std::optional<juce::MemoryBlock> (const juce::MemoryBlock& entry)> onDisk; // nothing: no file
    // Whether a repair at start must replace the file with its archive entry.
    bool rewritten;
};

// The onDisk function for a case whose file is deleted.
std::optional<juce::MemoryBlock> noFile (const juce::MemoryBlock&)
{
    return {};
}

/** Each case on a file of its own. */
const std::vector<InstalledFileCase>& installedFileCases()
{
    // Each case uses its own progression index or the piano, so all of them can be arranged at
    // once. Only exact doubles of an entry are to be rewritten. Added lines, halves and doubles
    // that differ in one byte are the user's and stay.
    static const std::vector<InstalledFileCase> cases{
        { "a progression written twice over", 0, [] (const auto& entry) { return twice (entry); }, true },
        { "the piano written twice over", -1, [] (const auto& entry) { return twice (entry); }, true },
        { "a progression the user added a line to", 1,
          [] (const auto& entry) { return concatenated (entry, juce::MemoryBlock ("\n# mine", 7)); }, false },
        { "a progression the user shortened", 2,
          [] (const auto& entry) { return juce::MemoryBlock (entry.getData(), entry.getSize() / 2); }, false },
        { "twice the size, the second copy differing in its last byte", 3,
          [] (const auto& entry) { return concatenated (entry, withLastByteChanged (entry)); }, false },
        { "twice the size, the first copy differing in its last byte", 4,
          [] (const auto& entry) { return concatenated (withLastByteChanged (entry), entry); }, false },
        { "a progression the user deleted", 5, noFile, false },
    };
    return cases;
}

/** The installed content, with the marker. */
class FactoryRepair : public FactoryInstall
{
protected:
    void SetUp() override
    {
        FactoryInstall::SetUp();
        ASSERT_FALSE (factoryArchive().entries.empty());
        // Seven progressions are needed: indices 0 to 5 for the cases and 6 for the linked file in
        // the rewrite test.
        ASSERT_GE (factoryArchive().progressions().size(), 7);
        VersionManager (root, nullptr).extractFactoryContentIfNeeded (true);
        ASSERT_TRUE (marker().existsAsFile());
    }

    static juce::String entryNameOf (const InstalledFileCase& c)
    {
        // A negative index stands for the piano; otherwise the case names the nth sorted
        // progression.
        return c.progression < 0 ? juce::String (pianoEntry) : factoryArchive().progressions()[c.progression];
    }
    // at() throws if the name is not an entry of the archive.
    static const juce::MemoryBlock& entryOf (const InstalledFileCase& c) { return factoryArchive().entries.at (entryNameOf (c)); }

    juce::File fileOf (const InstalledFileCase& c) const { return root.getChildFile (entryNameOf (c)); }

    /** Puts the case's bytes in place of the installed file; what it wrote (nothing: no file). */
    std::optional<juce::MemoryBlock> arrange (const InstalledFileCase& c) const
    {
        // Derives the file's bytes from the archive entry. An empty optional means the file is
        // deleted instead.
        const auto bytes = c.onDisk (entryOf (c));
        if (! bytes)
            EXPECT_TRUE (fileOf (c).deleteFile());
        else
            EXPECT_TRUE (fileOf (c).replaceWithData (bytes->getData(), bytes->getSize()));
        return bytes;
    }

    // Returns nullopt when the file cannot be loaded, which covers a deleted file, so the result
    // compares directly with arrange's.
    std::optional<juce::MemoryBlock> onDisk (const InstalledFileCase& c) const
    {
        juce::MemoryBlock bytes;
        if (! fileOf (c).loadFileAsData (bytes))
            return {};
        return bytes;
    }

    static juce::MemoryBlock contentOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
};

TEST_F (FactoryRepair, AStartRewritesOnlyFilesThatHoldTheirEntryTwiceOver)
{
    std::vector<std::optional<juce::MemoryBlock>> before;
    juce::StringArray doubled;
    for (const auto& c : installedFileCases())
    {
        before.push_back (arrange (c));
        if (c.rewritten)
            doubled.add (entryNameOf (c));
    }
    // A link in a progression's place, to a copy of it written twice over: the user's own arrangement.
    const auto linked = root.getChildFile (factoryArchive().progressions()[6]);
    const auto elsewhere = root.getChildFile ("elsewhere.cps");
    const auto linkedTwice = twice (factoryArchive().entries.at (factoryArchive().progressions()[6]));
    ASSERT_TRUE (elsewhere.replaceWithData (linkedTwice.getData(), linkedTwice.getSize()));
    ASSERT_TRUE (linked.deleteFile() && elsewhere.createSymbolicLink (linked, true));

    doubled.sort (false);
    // findDoubledFiles on its own must report exactly the names of the cases to be rewritten. Both
    // lists are sorted, since order is not part of the check.
    auto found = VersionManager::findDoubledFiles (factoryArchive().data, factoryArchive().bytes, root);
    found.sort (false);
    EXPECT_EQ (found, doubled);

    bool done = false;
    // When the lock is free at once, the repair finishes and calls back within the call.
    EXPECT_EQ (VersionManager (root, nullptr).repairFactoryContentIfNeeded ([&done] { done = true; }),
               VersionManager::Repair::done);
    EXPECT_TRUE (done);
    for (size_t i = 0; i < installedFileCases().size(); ++i)
    {
        const auto& c = installedFileCases()[i];
        // Rewritten files now equal their entry. All others hold the bytes arrange wrote, or are
        // still missing.
        EXPECT_EQ (onDisk (c), c.rewritten ? std::optional<juce::MemoryBlock> (entryOf (c)) : before[i]) << c.what;
    }
    EXPECT_TRUE (linked.isSymbolicLink());
    EXPECT_TRUE (contentOf (elsewhere) == linkedTwice);
    EXPECT_EQ (partFilesBelow (root), juce::StringArray());

    // Once repaired, a start finds nothing more to do.
    EXPECT_EQ (VersionManager (root, nullptr).repairFactoryContentIfNeeded(), VersionManager::Repair::nothingFound);
}

TEST_F (FactoryRepair, APianoOfTwiceItsSizeThatIsNotItTwiceIsLeftAlone)
{
    // Its own first half, then something else: another SoundFont, or the user's own.
    const auto& entry = factoryArchive().entries.at (pianoEntry);
    juce::MemoryBlock other (entry.getSize());
    // Seeded random bytes of the entry's size. The file is twice the size and starts with the
    // entry, but its second half is not the entry.
    juce::Random (7).fillBitsRandomly (other.getData(), other.getSize());
    const auto mine = concatenated (entry, other);
    const auto piano = root.getChildFile (pianoEntry);
    ASSERT_TRUE (piano.replaceWithData (mine.getData(), mine.getSize()));

    EXPECT_EQ (VersionManager (root, nullptr).repairFactoryContentIfNeeded(), VersionManager::Repair::nothingFound);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (piano.loadFileAsData (bytes));
    EXPECT_TRUE (bytes == mine);
}

TEST_F (FactoryRepair, WithoutTheMarkerNothingIsRepaired)
{
    // The install that follows writes every file anyway.
    const auto& doubled = installedFileCases()[0];
    const auto arranged = arrange (doubled);
    ASSERT_TRUE (marker().deleteFile());

    bool done = false;
    // Without the marker the repair neither runs nor calls back, and the doubled file stays as
    // arranged.
    EXPECT_EQ (VersionManager (root, nullptr).repairFactoryContentIfNeeded ([&done] { done = true; }),
               VersionManager::Repair::nothingFound);
    EXPECT_FALSE (done);
    EXPECT_EQ (onDisk (doubled), arranged);
}

TEST_F (FactoryRepair, WhileAnotherHoldsTheLockTheRepairWaitsOnATimerAndLooksAtTheFilesAgain)
{
    const auto& piano = installedFileCases()[1];
    const auto& progression = installedFileCases()[0];
    arrange (piano);
    arrange (progression);

    VersionManager manager (root, nullptr);
    FileLock otherProcess (manager.getInstallLockFile());
    ASSERT_EQ (otherProcess.tryAcquire(), FileLock::Attempt::acquired);

    bool done = false;
    // While the lock is held the repair returns waitingForLock at once.
    EXPECT_EQ (manager.repairFactoryContentIfNeeded ([&done] { done = true; }), VersionManager::Repair::waitingForLock);
    EXPECT_FALSE (done) << "the call never waits for the lock";
    EXPECT_TRUE (manager.isExtractionRunning());
    // Nothing is rewritten yet: the piano is still twice its entry's size.
    EXPECT_EQ (fileOf (piano).getSize(), 2 * (juce::int64)factoryArchive().entries.at (pianoEntry).getSize());

    // Meanwhile the user puts a file of their own of the same size in the progression's place.
    const auto& entry = factoryArchive().entries.at (entryNameOf (progression));
    // The same size as a double but differing in its last byte, which the case list says must be
    // kept.
    const auto users = concatenated (entry, withLastByteChanged (entry));
    ASSERT_TRUE (fileOf (progression).replaceWithData (users.getData(), users.getSize()));

    otherProcess.release();
    ASSERT_TRUE (pumpMessagesUntil ([&done] { return done; }));
    EXPECT_FALSE (manager.isExtractionRunning());
    EXPECT_EQ (onDisk (piano), std::optional<juce::MemoryBlock> (factoryArchive().entries.at (pianoEntry)));
    // The file the user replaced after the first look is kept, so the decision rests on a look
    // taken under the lock.
    EXPECT_EQ (onDisk (progression), std::optional<juce::MemoryBlock> (users)) << "looked at again under the lock";
}

/** Part files that a crash left beside factory files where this process's id repeats (process 1
    of a PID namespace, a sandbox): the names the earlier form gave, a counter after the id, and
    one of the present form. */
juce::StringArray partFilesLeftUnderThisPid (const juce::String& entryName)
{
    const auto pid = juce::String (static_cast<int> (::getpid()));
    // The folder keeps its trailing slash, so the names land beside the entry. For example,
    // "settings/1.0.0" gives "settings/.1.0.0.<pid>-1.part".
    const auto folder = entryName.upToLastOccurrenceOf ("/", true, false);
    const auto name = entryName.fromLastOccurrenceOf ("/", false, false);
    juce::StringArray parts;
    // Gives 301 hidden names per entry: 300 with a counter after the process id, and one with a
    // sixteen-hex-digit suffix.
    for (int counter = 1; counter <= 300; ++counter)
        parts.add (folder + "." + name + "." + pid + "-" + juce::String (counter) + ".part");
    parts.add (folder + "." + name + "." + pid + "-0123456789abcdef.part");
    return parts;
}

TEST_F (FactoryInstall, PartFilesACrashLeftUnderThisProcessIdBlockNoEntryAndTheInstallUnderTheLockSweepsThem)
{
    const auto& archive = factoryArchive();
    ASSERT_FALSE (archive.entries.empty());
    const auto demo = juce::String ("data/chord progressions/4 bars Minor trance euphoric 01.cps");
    ASSERT_EQ (archive.entries.count (demo), 1u);
    juce::StringArray stale;
    // Stale names are placed beside the piano, the demo progression and the marker.
    for (const auto& entry : { juce::String (pianoEntry), demo, juce::String ("settings/1.0.0") })
        stale.addArray (partFilesLeftUnderThisPid (entry));
    // Files of the user's own with names near the installer's stay.
    const juce::StringArray users{ "data/chord progressions/.mine.cps.1-1.part", "data/sounds/notes.part",
                                   "data/sounds/.Grand Piano.sf3.backup" };

    // In the second round "settings" becomes a file, so the lock cannot be taken there and the
    // marker cannot be written.
    for (const bool settingsWritable : { true, false })
    {
        SCOPED_TRACE (settingsWritable ? "under the install lock" : "without it (the settings folder cannot be written)");
        ASSERT_TRUE (root.deleteRecursively() && root.createDirectory());
        for (const auto& name : stale)
            ASSERT_TRUE (root.getChildFile (name).create());
        for (const auto& name : users)
            ASSERT_TRUE (root.getChildFile (name).replaceWithText ("mine"));
        if (! settingsWritable)
        {
            ASSERT_TRUE (root.getChildFile ("settings").deleteRecursively());
            ASSERT_TRUE (root.getChildFile ("settings").replaceWithText ("not a folder"));
        }

        VersionManager manager (root, nullptr);
        manager.extractFactoryContent (nullptr);
        for (const auto& [name, bytes] : archive.entries)
        {
            juce::MemoryBlock installed;
            // Every archive entry is installed with its exact bytes despite the stale files beside
            // it.
            EXPECT_TRUE (root.getChildFile (name).loadFileAsData (installed) && installed == bytes) << name;
        }
        EXPECT_FALSE (manager.getLastFailure().has_value());
        for (const auto& name : users)
            EXPECT_EQ (root.getChildFile (name).loadFileAsString(), "mine") << name;
        // With the lock, the stale files are swept and only the user's two .part files remain.
        // Without the lock, every stale file stays except those under settings, which went with
        // the folder, and the user's two are added to the count.
        if (settingsWritable)
        {
            EXPECT_EQ (marker().loadFileAsString(), "true");
            auto left = partFilesBelow (root);
            left.sort (false);
            EXPECT_EQ (left, juce::StringArray ({ "data/chord progressions/.mine.cps.1-1.part", "data/sounds/notes.part" }));
        }
        else
        {
            // Nobody holds the lock, so another process may be writing them: they stay.
            EXPECT_EQ (partFilesBelow (root).size(), stale.size() - partFilesLeftUnderThisPid ("settings/1.0.0").size() + 2);
        }
    }
}

TEST_F (FactoryRepair, AStartRemovesThePartFilesACrashLeftWhenItGetsTheLockAtOnce)
{
    // Stale files of several name forms, including one beside the marker. The user's files are not
    // named after any factory file.
    const juce::StringArray stale{ "data/sounds/.Grand Piano.sf3.1-3.part",
                                   "data/.boardingInstructions.png.77-9f86d081884c7d65.part", "settings/.1.0.0.12-4.part" };
    const juce::StringArray users{ "data/chord progressions/.mine.cps.1-1.part", "data/sounds/notes.part" };
    for (const auto& name : stale)
        ASSERT_TRUE (root.getChildFile (name).replaceWithText ("left by a crash"));
    for (const auto& name : users)
        ASSERT_TRUE (root.getChildFile (name).replaceWithText ("mine"));
    auto all = stale;
    all.addArray (users);
    all.sort (false);
    const auto found = [this]
    {
        auto names = partFilesBelow (root);
        names.sort (false);
        return names;
    };

    {
        // Another process holds the lock (and may be writing): a later start removes them.
        FileLock otherProcess (root.getChildFile ("settings/install.lock"));
        ASSERT_EQ (otherProcess.tryAcquire(), FileLock::Attempt::acquired);
        // With the lock held elsewhere, the start finds nothing to repair and removes nothing.
        EXPECT_EQ (VersionManager (root, nullptr).repairFactoryContentIfNeeded(), VersionManager::Repair::nothingFound);
        EXPECT_EQ (found(), all);
    }
    // This start gets the lock at once: the stale files go, the user's stay, and the marker is
    // untouched.
    EXPECT_EQ (VersionManager (root, nullptr).repairFactoryContentIfNeeded(), VersionManager::Repair::nothingFound);
    auto left = users;
    left.sort (false);
    EXPECT_EQ (found(), left);
    EXPECT_EQ (marker().loadFileAsString(), "true");
}

TEST_F (FactoryInstall, AFailedInstallSaysWhereAndWhyAndOneThatEndsWellForgetsIt)
{
    const auto sounds = root.getChildFile ("data/sounds");
    // A file named "sounds" stands where the folder belongs.
    ASSERT_TRUE (sounds.getParentDirectory().createDirectory() && sounds.replaceWithText ("in the way"));

    VersionManager manager (root, nullptr);
    EXPECT_FALSE (manager.extractFactoryContent (nullptr));
    ASSERT_TRUE (manager.getLastFailure().has_value());
    const auto failure = *manager.getLastFailure();
    // The failure names the folder that could not be made and gives a reason.
    EXPECT_EQ (failure.folder, sounds);
    EXPECT_EQ (VersionManager::describeReason (failure.error), "a file or folder of the same name is in the way");
    const auto text = VersionManager::failureText (failure);
    EXPECT_TRUE (
        text.startsWith ("Error: The factory content could not be installed: a file or folder of the same name is in the way.\n"))
        << text;
    EXPECT_TRUE (text.contains ("The next start will try again.")) << text;
    EXPECT_TRUE (text.endsWith ("\n" + sounds.getFullPathName())) << text;
    // The one-line form of the failure holds no line breaks.
    EXPECT_FALSE (VersionManager::failureLine (failure).containsAnyOf ("\r\n"));
    EXPECT_FALSE (marker().exists());

    ASSERT_TRUE (sounds.deleteFile());
    // A later install that ends well clears the stored failure.
    EXPECT_TRUE (manager.extractFactoryContent (nullptr));
    EXPECT_FALSE (manager.getLastFailure().has_value());
}

TEST_F (FactoryInstall, BrokenArchivesWriteNothing)
{
    // Starts with the zip local header signature, but nothing valid follows.
    const juce::String junk ("PK\x03\x04 this is not really a zip archive");
    for (const auto& bytes : { juce::MemoryBlock(), juce::MemoryBlock (junk.toRawUTF8(), junk.getNumBytesAsUTF8()) })
    {
        // Neither the empty block nor the junk writes anything into root.
        EXPECT_FALSE (VersionManager::extractArchive (bytes.getData(), bytes.getSize(), root, nullptr));
        EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}
} // namespace
