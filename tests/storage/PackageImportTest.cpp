/*
 * Drives importPackageZip, which unpacks a zip archive into a presets folder, against archives
 * built on the fly and checks both the result and the state of the folders around it. A fixture
 * gives each test a fresh temporary root holding a presets folder and a sibling outside folder,
 * and deletes the whole root afterwards. makeZip writes the archives, and listTree takes
 * before-and-after snapshots of a folder so a test can prove that nothing was added, left behind
 * or written outside. The tests cover hostile paths and links, empty and cut archives, size,
 * count, depth and name-length limits, renaming on conflicts, the tag cache, and cancelling
 * through the progress callback.
 */
#include "storage/PackageImport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Entries = std::vector<std::pair<juce::String, juce::String>>;

/** A zip archive of the named texts, written with the framework's builder. */
juce::File makeZip (const juce::File& zip, const Entries& entries, const juce::File& linkToAdd = {})
{
    // Each entry is added at compression level 6; a name ending in a slash with empty text gives a
    // folder entry.
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 6, name,
                          juce::Time::getCurrentTime());
    // A default File means no link is wanted; otherwise the file on disk, a symbolic link in the
    // hostile test, goes in as Pack/link.pge.
    if (linkToAdd != juce::File())
        builder.addFile (linkToAdd, 6, "Pack/link.pge");
    // The old archive is removed first because a juce::FileOutputStream on an existing file writes
    // after its current end, which would leave stale bytes when a test reuses a zip name.
    zip.deleteFile();
    juce::FileOutputStream out (zip);
    builder.writeToStream (out, nullptr);
    return zip;
}

/** Every path below the folder, for before-and-after comparisons. */
juce::StringArray listTree (const juce::File& folder)
{
    // The walk is recursive but doesn't follow symbolic links, so a link out of the folder lists
    // as one entry and the tree behind it is never walked.
    juce::StringArray paths;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        paths.add (entry.getFile().getRelativePathFrom (folder));
    // Sorting case-sensitively gives a fixed order, so two snapshots of the same tree compare
    // equal.
    paths.sort (false);
    return paths;
}
} // namespace

class PackageImport : public ::testing::Test
{
protected:
    // createDirectory also makes the missing temporary root above each folder.
    PackageImport()
    {
        presets.createDirectory();
        outside.createDirectory();
    }
    // Removes the presets, outside and zips folders together, along with any links the hostile
    // test made.
    ~PackageImport() override { root.deleteRecursively(); }

    juce::File zipFile (const juce::String& name) const { return root.getChildFile ("zips").getChildFile (name); }

    // createTempFile only yields an unused name, so the root doesn't exist until the constructor
    // makes folders under it.
    juce::File root = juce::File::createTempFile ("packageImport");
    juce::File presets = root.getChildFile ("presets");
    juce::File outside = root.getChildFile ("outside");
};

TEST_F (PackageImport, GoodPackageLandsInThePresetsFolder)
{
    // The zips folder is made before an archive is written because the output stream won't create
    // the folder a file goes in.
    root.getChildFile ("zips").createDirectory();
    const auto zip = makeZip (zipFile ("good.zip"), { { "Deep Pack/", "" },
                                                      { "Deep Pack/info.txt", "Deep bass lines" },
                                                      { "Deep Pack/cover.png", "png bytes" },
                                                      { "Deep Pack/Bass/Sub 1.pge", "<page/>" } });
    const auto result = importPackageZip (zip, presets);
    EXPECT_TRUE (result.wasOk()) << result.error;
    EXPECT_EQ (presets.getChildFile ("Deep Pack/info.txt").loadFileAsString(), "Deep bass lines");
    EXPECT_EQ (presets.getChildFile ("Deep Pack/Bass/Sub 1.pge").loadFileAsString(), "<page/>");
    // The folder entry Deep Pack/ is not counted, so the three files make up the whole written
    // list.
    EXPECT_EQ (result.written.size(), 3);
    EXPECT_TRUE (result.renamed.isEmpty());
}

TEST_F (PackageImport, HostileArchivesAreRefusedAndWriteNothingOutside)
{
    root.getChildFile ("zips").createDirectory();
    // A link that the user's presets folder already holds, leading out of it.
    ASSERT_TRUE (outside.createSymbolicLink (presets.getChildFile ("out"), true));
    const auto linkOnDisk = root.getChildFile ("zips/link-source");
    // A link on disk whose target lies outside the temporary root; makeZip adds it as the
    // link-entry archive.
    ASSERT_TRUE (juce::File ("/etc/hostname").createSymbolicLink (linkOnDisk, true));

    // Each archive tries a different way out of the presets folder: parent steps at the front or
    // in the middle, backslash separators, an absolute path, a drive letter, a link already in the
    // folder, and a link stored as an entry.
    const std::vector<std::pair<const char*, juce::File>> archives{
        { "dot-dot", makeZip (zipFile ("1.zip"), { { "Pack/ok.pge", "1" }, { "../evil.pge", "x" } }) },
        { "dot-dot-inside", makeZip (zipFile ("2.zip"), { { "Pack/../../evil.pge", "x" } }) },
        { "backslashes", makeZip (zipFile ("3.zip"), { { "Pack\\..\\..\\evil.pge", "x" } }) },
        { "absolute", makeZip (zipFile ("4.zip"), { { outside.getChildFile ("evil.pge").getFullPathName(), "x" } }) },
        { "drive", makeZip (zipFile ("5.zip"), { { "C:\\evil.pge", "x" } }) },
        { "through-existing-link", makeZip (zipFile ("6.zip"), { { "out/evil.pge", "x" } }) },
        { "link-entry", makeZip (zipFile ("7.zip"), {}, linkOnDisk) },
    };

    for (const auto& [name, zip] : archives)
    {
        // The snapshot is taken afresh for each archive, so any change to the outside folder is
        // pinned on the archive that made it.
        const auto outsideBefore = listTree (root.getChildFile ("outside"));
        const auto result = importPackageZip (zip, presets);
        EXPECT_EQ (result.error, "Couldn't uncompress the data.") << name;
        EXPECT_EQ (listTree (root.getChildFile ("outside")), outsideBefore) << name;
        // A parent step from the presets folder would land at the root, so that is where a stray
        // evil.pge would show up.
        EXPECT_FALSE (root.getChildFile ("evil.pge").exists()) << name;
        EXPECT_FALSE (presets.getChildFile ("Pack/link.pge").exists()) << name;
    }
    // What came before the refused entry stays.
    EXPECT_EQ (presets.getChildFile ("Pack/ok.pge").loadFileAsString(), "1");
}

TEST_F (PackageImport, EmptyTruncatedAndMissingArchives)
{
    root.getChildFile ("zips").createDirectory();
    // Every failure below must leave the presets folder exactly as this snapshot shows it.
    const auto before = listTree (presets);

    const auto empty = makeZip (zipFile ("empty.zip"), {});
    EXPECT_EQ (importPackageZip (empty, presets).error, "Zip file is empty.");

    // The 15000-character text gives enough compressed data that cutting the archive in half lands
    // inside real content.
    const auto good = makeZip (zipFile ("good.zip"), { { "Pack/a.pge", juce::String::repeatedString ("abc", 5000) } });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto cut = zipFile ("cut.zip");
    cut.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    const auto cutResult = importPackageZip (cut, presets);
    // A cut archive may lose its central directory and read as empty, or keep it and fail while
    // reading data, so either message is accepted.
    EXPECT_TRUE (cutResult.error == "Zip file is empty." || cutResult.error == "Couldn't uncompress the data.")
        << cutResult.error;

    // A missing archive reports the same message as an empty one.
    EXPECT_EQ (importPackageZip (root.getChildFile ("none.zip"), presets).error, "Zip file is empty.");
    EXPECT_EQ (listTree (presets), before);
}

TEST_F (PackageImport, SizeAndCountLimits)
{
    root.getChildFile ("zips").createDirectory();
    PackageImportLimits limits;
    // An entry of 1 MiB is allowed and the 2 MiB entry below goes over it.
    limits.maxEntryBytes = 1024 * 1024;
    // The total is 1.5 MiB, so three entries of 700 KiB, 2100 KiB in all, go over it although each
    // fits under the entry limit.
    limits.maxTotalBytes = 3 * 512 * 1024;
    // Five entries against a limit of four.
    limits.maxEntries = 4;

    const auto big = juce::String::repeatedString ("0", 2 * 1024 * 1024);
    const auto bigEntry = makeZip (zipFile ("big.zip"), { { "Pack/a.pge", "a" }, { "Pack/huge.pge", big } });
    EXPECT_EQ (importPackageZip (bigEntry, presets, limits).error, "Couldn't uncompress the data.");
    EXPECT_FALSE (presets.getChildFile ("Pack/huge.pge").exists());

    const auto half = juce::String::repeatedString ("1", 700 * 1024);
    const auto bigTotal = makeZip (zipFile ("total.zip"), { { "T/1.pge", half }, { "T/2.pge", half }, { "T/3.pge", half } });
    EXPECT_EQ (importPackageZip (bigTotal, presets, limits).error, "Couldn't uncompress the data.");
    // The total is checked before any entry is written, so not even the T folder is made.
    EXPECT_FALSE (presets.getChildFile ("T").exists()); // refused before anything was written

    const auto many =
        makeZip (zipFile ("many.zip"), { { "M/1", "1" }, { "M/2", "2" }, { "M/3", "3" }, { "M/4", "4" }, { "M/5", "5" } });
    EXPECT_EQ (importPackageZip (many, presets, limits).error, "Couldn't uncompress the data.");
    // The count is checked before writing as well, so no M folder is made.
    EXPECT_FALSE (presets.getChildFile ("M").exists());
}

TEST_F (PackageImport, AUsersPresetIsNeverOverwritten)
{
    root.getChildFile ("zips").createDirectory();
    presets.getChildFile ("Pack").createDirectory();
    presets.getChildFile ("Pack/Bass.pge").replaceWithText ("mine");
    presets.getChildFile ("Pack/Same.pge").replaceWithText ("same");

    // Bass.pge differs from the user's copy and Same.pge matches it byte for byte.
    const auto zip = makeZip (zipFile ("p.zip"), { { "Pack/Bass.pge", "theirs" }, { "Pack/Same.pge", "same" } });
    const auto result = importPackageZip (zip, presets);
    EXPECT_TRUE (result.wasOk());
    EXPECT_EQ (presets.getChildFile ("Pack/Bass.pge").loadFileAsString(), "mine");
    // The differing entry is written beside the user's file with " (2)" before the extension and
    // reported in renamed.
    EXPECT_EQ (presets.getChildFile ("Pack/Bass (2).pge").loadFileAsString(), "theirs");
    EXPECT_EQ (result.renamed, juce::StringArray ({ "Pack/Bass (2).pge" }));
    // An entry whose content matches the existing file is skipped instead of numbered.
    EXPECT_FALSE (presets.getChildFile ("Pack/Same (2).pge").exists());

    // Importing the same archive again adds nothing new.
    const auto again = importPackageZip (zip, presets);
    EXPECT_TRUE (again.wasOk());
    // The second import finds the package's Bass already in Bass (2).pge, so no third copy is
    // made.
    EXPECT_FALSE (presets.getChildFile ("Pack/Bass (3).pge").exists());
}

// A package's copy of the tag cache is never written: not the deep document a hostile archive
// brings, not over the user's own cache, not when the user has none yet. The rest is imported.
TEST_F (PackageImport, TheTagCacheIsNeverTakenFromAPackage)
{
    root.getChildFile ("zips").createDirectory();
    // 100000 nested elements, a document far deeper than any real cache.
    const auto deep = "<files>" + juce::String::repeatedString ("<file>", 100000)
                      + juce::String::repeatedString ("</file>", 100000) + "</files>";
    const auto cache = presets.getChildFile ("fileData.xml");
    // Runs once without a user cache and once with one, so neither a fresh write nor an overwrite
    // of the cache gets through.
    for (const bool userHasCache : { false, true })
    {
        SCOPED_TRACE (userHasCache ? "over the user's cache" : "without a cache");
        // Each pass starts from a clean state: no cache and no Pack folder left by the previous
        // pass.
        cache.deleteFile();
        presets.getChildFile ("Pack").deleteRecursively();
        if (userHasCache)
            cache.replaceWithText ("<files/>");
        const auto zip =
            makeZip (zipFile ("cache.zip"), { { "fileData.xml", deep }, { "FILEDATA.XML", deep }, { "Pack/a.pge", "a" } });
        const auto result = importPackageZip (zip, presets);
        EXPECT_TRUE (result.wasOk()) << result.error;
        // Both cache entries are left out of written, so only the preset is reported.
        EXPECT_EQ (result.written, juce::StringArray ({ "Pack/a.pge" }));
        EXPECT_EQ (cache.existsAsFile(), userHasCache);
        if (userHasCache)
        {
            EXPECT_EQ (cache.loadFileAsString(), "<files/>");
        }
        EXPECT_FALSE (presets.getChildFile ("FILEDATA.XML").exists());
    }
}

// The budget is what a package of presets needs: an archive of 75 MB is refused before anything
// is written, whatever its entries' sizes.
TEST_F (PackageImport, TheTotalBudgetFitsAPresetPackage)
{
    root.getChildFile ("zips").createDirectory();
    // Five entries of 15 MiB make 75 MiB in all, which the default limits refuse.
    const auto fifteen = juce::String::repeatedString ("0", 15 * 1024 * 1024);
    const auto zip = makeZip (zipFile ("big.zip"), { { "Big/1.pge", fifteen },
                                                     { "Big/2.pge", fifteen },
                                                     { "Big/3.pge", fifteen },
                                                     { "Big/4.pge", fifteen },
                                                     { "Big/5.pge", fifteen } });
    EXPECT_EQ (importPackageZip (zip, presets).error, "Couldn't uncompress the data.");
    // Refused before writing, so the Big folder is never made.
    EXPECT_FALSE (presets.getChildFile ("Big").exists());
}

// Cancelled between entries or in the middle of one, the import takes back every file and
// folder it made; the user's own files stay, and no temporary file is left.
TEST_F (PackageImport, ACancelLeavesNothingOfThePackage)
{
    root.getChildFile ("zips").createDirectory();
    // A user folder that the package also writes into; cancelling must take back Mine/c.pge but
    // keep Mine and Own.pge.
    presets.getChildFile ("Mine").createDirectory();
    presets.getChildFile ("Mine/Own.pge").replaceWithText ("mine");
    // 8 characters repeated 512 Ki times gives 4 MiB, enough that the import reports progress
    // several times inside this one entry.
    const auto big = juce::String::repeatedString ("abcdefgh", 512 * 1024);
    const auto zip = makeZip (zipFile ("p.zip"), { { "Pack/", "" },
                                                   { "Pack/a.pge", "a" },
                                                   { "Pack/sub/b.pge", "b" },
                                                   { "Mine/c.pge", "c" },
                                                   { "Pack/sub/deeper/big.pge", big },
                                                   { "Pack/z.pge", "z" } });
    // After each cancel the presets folder must match this snapshot again.
    const auto before = listTree (presets);

    // Calls to the progress: one per entry, and one per piece of the big entry.
    for (const int stopAt : { 1, 3, 5, 8, 20 })
    {
        SCOPED_TRACE (stopAt);
        int calls = 0;
        // The callback returns false on its stopAt-th call; with stopAt 1 the very first report
        // cancels, and larger values stop later between entries or inside the big entry.
        const auto result = importPackageZip (zip, presets, {}, [&] (double) { return ++calls < stopAt; });
        EXPECT_TRUE (result.cancelled);
        EXPECT_FALSE (result.wasOk());
        // A cancel is not an error, so no message is set, although wasOk is false.
        EXPECT_TRUE (result.error.isEmpty());
        EXPECT_EQ (listTree (presets), before);
    }

    // Let through, the same archive imports whole.
    const auto result = importPackageZip (zip, presets, {}, [] (double) { return true; });
    EXPECT_TRUE (result.wasOk()) << result.error;
    // The text is ASCII, so its length in characters equals its size in bytes.
    EXPECT_EQ (presets.getChildFile ("Pack/sub/deeper/big.pge").getSize(), (juce::int64)big.length());
}

// Names up to what the file system takes are written (the temporary name never adds to them);
// longer ones, in bytes of UTF-8, are refused with a message that says so, and leave nothing.
TEST_F (PackageImport, LongNamesAreWrittenOrRefusedWithAMessage)
{
    root.getChildFile ("zips").createDirectory();
    // (bytes - 4) is split into whole units; for nameOf (240, umlaut) that is 236 / 2 = 118
    // two-byte units, 236 bytes, plus 4 for .pge gives 240.
    const auto nameOf = [] (int bytes, const juce::String& unit) // bytes of UTF-8, ".pge" included
    { return juce::String::repeatedString (unit, (bytes - 4) / (int)unit.getNumBytesAsUTF8()) + ".pge"; };
    const juce::String umlaut (juce::CharPointer_UTF8 ("\xc3\xa4"));

    const struct
    {
        juce::String name;
        bool written;
    } cases[] = {
        { nameOf (229, "a"), true },  { nameOf (240, "b"), true },  { nameOf (240, umlaut), true },
        { nameOf (241, "c"), false }, { nameOf (300, "d"), false }, { nameOf (254, umlaut), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name.getNumBytesAsUTF8()) + " bytes");
        const auto before = listTree (presets);
        // The same archive name is reused; makeZip deletes the old file first.
        const auto zip = makeZip (zipFile ("long.zip"), { { "Long/" + c.name, "x" } });
        const auto result = importPackageZip (zip, presets);
        if (c.written)
        {
            EXPECT_TRUE (result.wasOk()) << result.error;
            EXPECT_EQ (presets.getChildFile ("Long").getChildFile (c.name).loadFileAsString(), "x");
            // The same name with other content goes beside it, numbered.
            const auto other = importPackageZip (makeZip (zipFile ("other.zip"), { { "Long/" + c.name, "y" } }), presets);
            EXPECT_TRUE (other.wasOk()) << other.error;
            EXPECT_EQ (other.renamed.size(), 1);
        }
        else
        {
            EXPECT_TRUE (result.error.startsWith ("Couldn't uncompress the data.\n\nThis name in the package is too long:\n"))
                << result.error;
            // A refused name leaves no folder or file behind.
            EXPECT_EQ (listTree (presets), before);
        }
        // Looks for any leftover name holding .tmp or _temp anywhere below the presets folder.
        juce::StringArray temporary;
        for (const auto& path : listTree (presets))
            if (path.contains (".tmp") || path.contains ("_temp"))
                temporary.add (path);
        EXPECT_TRUE (temporary.isEmpty()) << temporary.joinIntoString (", ");
    }
}

// An entry in more folders than any package needs is refused before a folder is made for it:
// nothing of it stays, the entries before it do.
TEST_F (PackageImport, DeeplyNestedEntriesAreRefusedAndLeaveNoFolders)
{
    root.getChildFile ("zips").createDirectory();
    // A path with exactly the default maximum number of folders, which is accepted.
    const auto within = juce::String::repeatedString ("f/", PackageImportLimits().maxFolderDepth) + "ok.pge";
    // One folder over the limit and a far deeper path; both are refused with the depth message.
    for (const int depth : { PackageImportLimits().maxFolderDepth + 1, 2000 })
    {
        SCOPED_TRACE (depth);
        const auto deep = juce::String::repeatedString ("d/", depth) + "x.pge";
        const auto result = importPackageZip (makeZip (zipFile ("deep.zip"), { { within, "1" }, { deep, "2" } }), presets);
        EXPECT_TRUE (
            result.error.startsWith ("Couldn't uncompress the data.\n\nThis file of the package lies in too many folders:\n"))
            << result.error;
        EXPECT_FALSE (presets.getChildFile ("d").exists());
        // The entry within the limit comes first and stays; on the second pass it is already
        // present with the same content, so it is not renamed.
        EXPECT_EQ (presets.getChildFile (within).loadFileAsString(), "1");
    }
}
