/*
 * Tests WholeFileWriter, which writes a stream of a declared length to a target and returns ok,
 * sourceFailed or an errno value. The fixture gives each test a fresh folder and a write helper
 * that sends a string's UTF-8 bytes with their exact length and no time. The tests cover hidden
 * part files left under this process's id and failures that must leave the target as it was. They
 * also cover the modification time, which names count as part files of a target, and the sweep
 * that removes them.
 */
#include "base/WholeFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
class WholeFileWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestHome::folder().getChildFile ("whole-" + juce::String::toHexString (juce::Random().nextInt64()));
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    static int write (const juce::String& text, const juce::File& target)
    {
        // The length is counted in UTF-8 bytes, not characters, so it matches what the stream
        // yields.
        juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
        return WholeFileWriter::write (in, static_cast<juce::int64> (text.getNumBytesAsUTF8()), std::nullopt, target);
    }

    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());
        // Sorted case-sensitively, so comparisons with expected lists do not depend on the order
        // of the folder listing.
        names.sort (false);
        return names;
    }

    juce::File folder;
};

/** A part file that a crash left where this process's id repeats (process 1 of a PID namespace,
    a sandbox): the names the earlier form gave, with a counter, and the present form. */
juce::StringArray partsLeftUnderThisPid (const juce::String& target)
{
    // Uses the real process id, so these names collide with names this process could produce
    // itself.
    const auto pid = juce::String (static_cast<int> (::getpid()));
    juce::StringArray names;
    // 40 counter names and one hex name, 41 in all.
    for (int counter = 1; counter <= 40; ++counter)
        names.add ("." + target + "." + pid + "-" + juce::String (counter) + ".part");
    names.add ("." + target + "." + pid + "-0123456789abcdef.part");
    return names;
}
} // namespace

TEST_F (WholeFileWriterTest, APartFileLeftUnderTheSameProcessIdBlocksNothingAndStays)
{
    const auto target = folder.getChildFile ("Grand Piano.sf3");
    for (const auto& name : partsLeftUnderThisPid (target.getFileName()))
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("a crash's"));

    // The second text is longer and the third shorter than the one before, so each write must
    // replace the whole file, not write over its start.
    for (const auto* text : { "first", "second, longer", "third" })
    {
        ASSERT_EQ (write (text, target), WholeFileWriter::ok);
        EXPECT_EQ (target.loadFileAsString(), text);
    }
    // The writer opens only a file it made itself: the others are untouched, for the sweep.
    for (const auto& name : partsLeftUnderThisPid (target.getFileName()))
        EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), "a crash's") << name;
    // 41 leftovers plus the target, so none of this process's own writes left a part file.
    EXPECT_EQ (namesInFolder().size(), partsLeftUnderThisPid (target.getFileName()).size() + 1) << "no part file of its own left";
}

TEST_F (WholeFileWriterTest, AFailedWriteLeavesTheTargetAndNoPartFileAndSaysWhy)
{
    const auto target = folder.getChildFile ("progression.cps");
    ASSERT_TRUE (target.replaceWithText ("before"));

    // Fewer bytes than the entry says, and more.
    for (const juce::String text : { "short", "longer than said" })
    {
        juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
        // 8 bytes are declared; "short" yields 5 and "longer than said" 16, and both must fail as
        // sourceFailed.
        EXPECT_EQ (WholeFileWriter::write (in, 8, std::nullopt, target), WholeFileWriter::sourceFailed) << text;
    }
    EXPECT_EQ (target.loadFileAsString(), "before");

    // A folder in the target's place, and no folder for it at all.
    const auto aFolder = folder.getChildFile ("a folder.cps");
    ASSERT_TRUE (aFolder.createDirectory());
    // errno values come back as the result: EISDIR for a directory in the target's place, ENOENT
    // for a missing parent folder. The directory is left in place.
    EXPECT_EQ (write ("x", aFolder), EISDIR);
    EXPECT_TRUE (aFolder.isDirectory());
    EXPECT_EQ (write ("x", folder.getChildFile ("missing/file.cps")), ENOENT);

    // Only the target and the folder remain, so no failed write left a part file behind.
    EXPECT_EQ (namesInFolder(), juce::StringArray ({ "a folder.cps", "progression.cps" }));
}

TEST_F (WholeFileWriterTest, TheFileGetsTheTimeGiven)
{
    const auto target = folder.getChildFile ("dated.txt");
    const juce::Time time (2021, 4, 9, 13, 30, 15);
    juce::MemoryInputStream in ("dated", 5, false);
    ASSERT_EQ (WholeFileWriter::write (in, 5, time, target), WholeFileWriter::ok);
    // Compares whole seconds only, dropping milliseconds on both sides.
    EXPECT_EQ (target.getLastModificationTime().toMilliseconds() / 1000, time.toMilliseconds() / 1000);
}

struct PartNameCase
{
    const char* fileName;
    const char* target;
    bool ours;
};

TEST (WholeFileWriterNames, OnlyTheWritersOwnPartNamesOfTheTargetAreParts)
{
    // A part name is a leading dot, the exact target name, a dot, a decimal process id, a dash, a
    // hex-digit suffix, and ".part". The target "1.0.0" shows the match holds when the target has
    // dots of its own. Rows reject a missing dot, another target, a missing or non-numeric id, an
    // empty or non-hex suffix, another ending and an empty target.
    const PartNameCase cases[] = {
        { ".Grand Piano.sf3.4711-9f86d081884c7d65.part", "Grand Piano.sf3", true },
        { ".Grand Piano.sf3.1-1.part", "Grand Piano.sf3", true }, // the earlier form
        { ".4 bars Minor pop 01.cps.23-0.part", "4 bars Minor pop 01.cps", true },
        { ".1.0.0.1-00ff.part", "1.0.0", true },
        { ".Grand Piano.sf3.4711-9f86d081884c7d65.part", "Piano.sf3", false }, // another target
        { ".Grand Piano.sf3.4711-9f86d081884c7d65.part", "Grand Piano", false },
        { "Grand Piano.sf3.4711-1.part", "Grand Piano.sf3", false }, // not hidden
        { ".Grand Piano.sf3.part", "Grand Piano.sf3", false },       // no process id
        { ".Grand Piano.sf3.mine-1.part", "Grand Piano.sf3", false },
        { ".Grand Piano.sf3.4711-.part", "Grand Piano.sf3", false },
        { ".Grand Piano.sf3.-1.part", "Grand Piano.sf3", false },
        { ".Grand Piano.sf3.4711-backup.part", "Grand Piano.sf3", false },
        { ".Grand Piano.sf3.4711-1.partial", "Grand Piano.sf3", false },
        { ".Grand Piano.sf3.4711-1.part", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WholeFileWriter::isPartFileOf (c.fileName, c.target), c.ours) << c.fileName << " of " << c.target;
}

TEST_F (WholeFileWriterTest, TheSweepRemovesThePartFilesOfTheNamesGivenAndNothingElse)
{
    const juce::StringArray targets{ "Grand Piano.sf3", "Grand Piano licence.txt" };
    // Counter and hex forms for two targets are swept. Another target's file, the target itself, a
    // name without a process id and unrelated names are kept.
    const juce::StringArray swept{ ".Grand Piano.sf3.1-3.part", ".Grand Piano.sf3.977-9f86d081884c7d65.part",
                                   ".Grand Piano licence.txt.1-2.part" };
    const juce::StringArray kept{ ".My Piano.sf3.1-3.part", "Grand Piano.sf3", ".Grand Piano.sf3.backup.part", "notes.part",
                                  ".hidden" };
    for (const auto& name : swept)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("left by a crash"));
    for (const auto& name : kept)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("the user's"));
    // A folder and a link of a part file's name are nobody's part files.
    const auto aFolder = folder.getChildFile (".Grand Piano.sf3.2-2.part");
    ASSERT_TRUE (aFolder.createDirectory());
    const auto elsewhere =
        TestHome::folder().getChildFile ("elsewhere-" + juce::String::toHexString (juce::Random().nextInt64()));
    ASSERT_TRUE (elsewhere.replaceWithText ("elsewhere"));
    const auto link = folder.getChildFile (".Grand Piano.sf3.3-3.part");
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));

    // Returns how many files it removed, 3 here.
    EXPECT_EQ (WholeFileWriter::sweepPartFiles (folder, targets), swept.size());
    auto expected = kept;
    expected.add (aFolder.getFileName());
    expected.add (link.getFileName());
    expected.sort (false);
    EXPECT_EQ (namesInFolder(), expected);
    // The link was not followed: the file it points to outside the folder keeps its content.
    EXPECT_EQ (elsewhere.loadFileAsString(), "elsewhere");
    elsewhere.deleteFile();
}
