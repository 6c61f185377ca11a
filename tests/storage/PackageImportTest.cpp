#include "storage/PackageImport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Entries = std::vector<std::pair<juce::String, juce::String>>;

/** A zip archive of the named texts, written with the framework's builder. */
juce::File makeZip (const juce::File& zip, const Entries& entries, const juce::File& linkToAdd = {})
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 6, name,
                          juce::Time::getCurrentTime());
    if (linkToAdd != juce::File())
        builder.addFile (linkToAdd, 6, "Pack/link.pge");
    zip.deleteFile();
    juce::FileOutputStream out (zip);
    builder.writeToStream (out, nullptr);
    return zip;
}

/** Every path below the folder, for before-and-after comparisons. */
juce::StringArray listTree (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        paths.add (entry.getFile().getRelativePathFrom (folder));
    paths.sort (false);
    return paths;
}
} // namespace

class PackageImport : public ::testing::Test
{
protected:
    PackageImport()
    {
        presets.createDirectory();
        outside.createDirectory();
    }
    ~PackageImport() override { root.deleteRecursively(); }

    juce::File zipFile (const juce::String& name) const { return root.getChildFile ("zips").getChildFile (name); }

    juce::File root = juce::File::createTempFile ("packageImport");
    juce::File presets = root.getChildFile ("presets");
    juce::File outside = root.getChildFile ("outside");
};

TEST_F (PackageImport, GoodPackageLandsInThePresetsFolder)
{
    root.getChildFile ("zips").createDirectory();
    const auto zip = makeZip (zipFile ("good.zip"), { { "Deep Pack/", "" },
                                                      { "Deep Pack/info.txt", "Deep bass lines" },
                                                      { "Deep Pack/cover.png", "png bytes" },
                                                      { "Deep Pack/Bass/Sub 1.pge", "<page/>" } });
    const auto result = importPackageZip (zip, presets);
    EXPECT_TRUE (result.wasOk()) << result.error;
    EXPECT_EQ (presets.getChildFile ("Deep Pack/info.txt").loadFileAsString(), "Deep bass lines");
    EXPECT_EQ (presets.getChildFile ("Deep Pack/Bass/Sub 1.pge").loadFileAsString(), "<page/>");
    EXPECT_EQ (result.written.size(), 3);
    EXPECT_TRUE (result.renamed.isEmpty());
}

TEST_F (PackageImport, HostileArchivesAreRefusedAndWriteNothingOutside)
{
    root.getChildFile ("zips").createDirectory();
    // A link that the user's presets folder already holds, leading out of it.
    ASSERT_TRUE (outside.createSymbolicLink (presets.getChildFile ("out"), true));
    const auto linkOnDisk = root.getChildFile ("zips/link-source");
    ASSERT_TRUE (juce::File ("/etc/hostname").createSymbolicLink (linkOnDisk, true));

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
        const auto outsideBefore = listTree (root.getChildFile ("outside"));
        const auto result = importPackageZip (zip, presets);
        EXPECT_EQ (result.error, "Couldn't uncompress the data.") << name;
        EXPECT_EQ (listTree (root.getChildFile ("outside")), outsideBefore) << name;
        EXPECT_FALSE (root.getChildFile ("evil.pge").exists()) << name;
        EXPECT_FALSE (presets.getChildFile ("Pack/link.pge").exists()) << name;
    }
    // What came before the refused entry stays.
    EXPECT_EQ (presets.getChildFile ("Pack/ok.pge").loadFileAsString(), "1");
}

TEST_F (PackageImport, EmptyTruncatedAndMissingArchives)
{
    root.getChildFile ("zips").createDirectory();
    const auto before = listTree (presets);

    const auto empty = makeZip (zipFile ("empty.zip"), {});
    EXPECT_EQ (importPackageZip (empty, presets).error, "Zip file is empty.");

    const auto good = makeZip (zipFile ("good.zip"), { { "Pack/a.pge", juce::String::repeatedString ("abc", 5000) } });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto cut = zipFile ("cut.zip");
    cut.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    const auto cutResult = importPackageZip (cut, presets);
    EXPECT_TRUE (cutResult.error == "Zip file is empty." || cutResult.error == "Couldn't uncompress the data.")
        << cutResult.error;

    EXPECT_EQ (importPackageZip (root.getChildFile ("none.zip"), presets).error, "Zip file is empty.");
    EXPECT_EQ (listTree (presets), before);
}

TEST_F (PackageImport, SizeAndCountLimits)
{
    root.getChildFile ("zips").createDirectory();
    PackageImportLimits limits;
    limits.maxEntryBytes = 1024 * 1024;
    limits.maxTotalBytes = 3 * 512 * 1024;
    limits.maxEntries = 4;

    const auto big = juce::String::repeatedString ("0", 2 * 1024 * 1024);
    const auto bigEntry = makeZip (zipFile ("big.zip"), { { "Pack/a.pge", "a" }, { "Pack/huge.pge", big } });
    EXPECT_EQ (importPackageZip (bigEntry, presets, limits).error, "Couldn't uncompress the data.");
    EXPECT_FALSE (presets.getChildFile ("Pack/huge.pge").exists());

    const auto half = juce::String::repeatedString ("1", 700 * 1024);
    const auto bigTotal = makeZip (zipFile ("total.zip"), { { "T/1.pge", half }, { "T/2.pge", half }, { "T/3.pge", half } });
    EXPECT_EQ (importPackageZip (bigTotal, presets, limits).error, "Couldn't uncompress the data.");
    EXPECT_FALSE (presets.getChildFile ("T").exists()); // refused before anything was written

    const auto many =
        makeZip (zipFile ("many.zip"), { { "M/1", "1" }, { "M/2", "2" }, { "M/3", "3" }, { "M/4", "4" }, { "M/5", "5" } });
    EXPECT_EQ (importPackageZip (many, presets, limits).error, "Couldn't uncompress the data.");
    EXPECT_FALSE (presets.getChildFile ("M").exists());
}

TEST_F (PackageImport, AUsersPresetIsNeverOverwritten)
{
    root.getChildFile ("zips").createDirectory();
    presets.getChildFile ("Pack").createDirectory();
    presets.getChildFile ("Pack/Bass.pge").replaceWithText ("mine");
    presets.getChildFile ("Pack/Same.pge").replaceWithText ("same");

    const auto zip = makeZip (zipFile ("p.zip"), { { "Pack/Bass.pge", "theirs" }, { "Pack/Same.pge", "same" } });
    const auto result = importPackageZip (zip, presets);
    EXPECT_TRUE (result.wasOk());
    EXPECT_EQ (presets.getChildFile ("Pack/Bass.pge").loadFileAsString(), "mine");
    EXPECT_EQ (presets.getChildFile ("Pack/Bass (2).pge").loadFileAsString(), "theirs");
    EXPECT_EQ (result.renamed, juce::StringArray ({ "Pack/Bass (2).pge" }));
    EXPECT_FALSE (presets.getChildFile ("Pack/Same (2).pge").exists());

    // Importing the same archive again adds nothing new.
    const auto again = importPackageZip (zip, presets);
    EXPECT_TRUE (again.wasOk());
    EXPECT_FALSE (presets.getChildFile ("Pack/Bass (3).pge").exists());
}
