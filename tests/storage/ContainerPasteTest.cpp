/*
 * Tests pasting container text, which holds encoded blocks with a tag and optional File and Folder
 * headers, through LoadSave::pasteContainerText. A single page block is loaded into the target
 * page. Several named blocks are offered as preset files, asked about through dialogs, and written
 * only inside the presets folder. The fixture empties the presets folder around each test and
 * sends LoadSave's dialogs to a ScriptedDialogs. Each test queues answers and chosen files in that
 * object in advance and checks the questions and messages it records.
 */
#include "base/ContainerText.h"
#include "base/UserFolders.h"
#include "storage/ScriptedDialogs.h"
#include "storage/StorageFixture.h"

#include <thread>

namespace
{
// Writes the Folder header, then the File header, then the encoded block; an empty name leaves its
// header out.
juce::String block (const juce::String& document, const juce::String& tag, const juce::String& file = {},
                    const juce::String& folder = {})
{
    juce::String text;
    if (folder.isNotEmpty())
        text << "Folder: " << folder << ";\n";
    if (file.isNotEmpty())
        text << "File: " << file << "\n";
    return text + encodeContainer (document, tag) + "\n";
}
} // namespace

class ContainerPaste : public StorageFixture
{
protected:
    void SetUp() override
    {
        // The presets folder is deleted and recreated, so each test starts from an empty folder.
        presets = getPresetsFolder();
        presets.deleteRecursively();
        ASSERT_TRUE (presets.createDirectory());
        loadSave.setUserDialogs (&dialogs);
    }

    void TearDown() override { presets.deleteRecursively(); }

    ScriptedDialogs dialogs;
    juce::File presets;
};

TEST_F (ContainerPaste, OnePageBlockAmongOtherTagsIsPasted)
{
    PageModel source (host, 0);
    fillPage (source);
    PageModel target (host, 1);
    // The cps1 chord block and the labels between blocks are skipped, and the lyp1 block replaces
    // the page entirely, with no question or message.
    const auto text = "Chords:\n" + block ("C|G|Am", "cps1") + "Preset data:\n" + block (pageXml (source), "lyp1");

    loadSave.pasteContainerText (target, text, true);
    EXPECT_EQ (pageXml (target), pageXml (source));
    EXPECT_TRUE (dialogs.messages.isEmpty());
    EXPECT_TRUE (dialogs.questions.isEmpty());
}

TEST_F (ContainerPaste, FailuresAndMessages)
{
    struct Case
    {
        juce::String text;
        bool showMessages;
        juce::String message;
    };
    // Each row gives the text, whether messages are shown and the message expected; every case
    // returns an empty string and leaves the page's XML unchanged. With showMessages false nothing
    // is shown. A cps1 block alone counts as no data, and unparsable XML fails without a message.
    // A dwp1 block with a pages root is rejected as incompatible. The row with version codes ends
    // in LoadSave::newerVersionText.
    const Case cases[] = {
        { "nothing here", true, "No Data: Sorry, no compatible data was found." },
        { "nothing here", false, "" },
        { block ("C|G", "cps1"), true, "No Data: Sorry, no compatible data was found." },
        { block ("not xml <", "lyp1"), true, "" },
        { block ("<pages/>", "dwp1"), true, "Error: Couldn't load the data. Reason:\nFile format not compatible." },
        { block ("<pages/>", "dwp1"), false, "" },
        { block (R"(<page versionCode="3.0"><pattern versionCode="1.5" index="0"/></page>)", "lyp1"), true,
          juce::String ("Error: Couldn't load the data. Reason:\n") + LoadSave::newerVersionText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        dialogs.messages.clear();
        PageModel page (host, 0);
        fillPage (page);
        const auto before = pageXml (page);
        EXPECT_EQ (loadSave.pasteContainerText (page, c.text, c.showMessages), "");
        EXPECT_EQ (dialogs.messages.joinIntoString ("\n"), c.message);
        EXPECT_EQ (pageXml (page), before);
    }
}

TEST_F (ContainerPaste, NewerPageVersionIsAccepted)
{
    PageModel page (host, 0);
    // A page whose own versionCode is 9.0 is still loaded with its tags and no message; the
    // version error above comes from the row that has a pattern inside.
    loadSave.pasteContainerText (page, block (R"(<page versionCode="9.0" tags="late"/>)", "lyp1"), true);
    EXPECT_EQ (page.getTags(), "late");
    EXPECT_TRUE (dialogs.messages.isEmpty());
}

TEST_F (ContainerPaste, SeveralBlocksAreSavedAsPresetFiles)
{
    PageModel page (host, 0);
    // Two page blocks, the second under the nested folder New/Deeper, and a chord block with a
    // file name.
    const auto text = block ("<page tags=\"a\"/>", "dwp1", "One.pge")
                      + block ("<page tags=\"b\"/>", "lyp1", "Two.pge", "New/Deeper") + block ("C|G", "cps1", "Three.cps");

    // Answer 1 to the single "Saving files" question goes ahead.
    dialogs.answers = { 1 };
    loadSave.pasteContainerText (page, text, false);

    EXPECT_EQ (dialogs.questions, juce::StringArray ({ "Saving files" }));
    EXPECT_EQ (presets.getChildFile ("One.pge").loadFileAsString(), "<page tags=\"a\"/>");
    EXPECT_EQ (presets.getChildFile ("New/Deeper/Two.pge").loadFileAsString(), "<page tags=\"b\"/>");
    // The cps1 block is not written even though it has a file name, and the page itself is left
    // unchanged.
    EXPECT_FALSE (presets.getChildFile ("Three.cps").exists());
    EXPECT_EQ (dialogs.messages, juce::StringArray ({ "Success!: You can find the new files in the preset list now." }));
    EXPECT_EQ (page.getTags(), "");
}

TEST_F (ContainerPaste, AnsweringNoWritesNothing)
{
    PageModel page (host, 0);
    // Answer 2 declines: nothing is created, and although messages are on, none is shown.
    dialogs.answers = { 2 };
    loadSave.pasteContainerText (page, block ("<page/>", "dwp1", "One.pge") + block ("<page/>", "dwp1", "Two.pge"), true);
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (dialogs.messages.isEmpty());
}

TEST_F (ContainerPaste, ExistingFiles)
{
    struct Case
    {
        const char* name;
        std::deque<int> answers;
        std::deque<juce::File> chosen;
        const char* one;
        const char* two;
        int questionCount;
        const char* picked;
    };
    const auto elsewhere = juce::File (getPresetsFolder().getChildFile ("Picked"));
    // Questions come as one to save, one about existing files, and in ask-each mode one more per
    // file, hence 2 or 4. A second answer of 1 overwrites every file and 2 keeps every file. A 3,
    // or a closed dialog with no answer queued, asks about each file. In that mode a file goes to
    // the chosen file when one is queued and otherwise keeps its old text.
    const Case cases[] = {
        { "always", { 1, 1 }, {}, "new1", "new2", 2, "" },
        { "never", { 1, 2 }, {}, "old1", "old2", 2, "" },
        { "ask each, one cancelled", { 1, 3 }, { elsewhere }, "old1", "old2", 4, "new1" },
        { "closed counts as ask each", { 1 }, {}, "old1", "old2", 4, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        presets.deleteRecursively();
        ASSERT_TRUE (presets.createDirectory());
        ASSERT_TRUE (presets.getChildFile ("One.pge").replaceWithText ("old1"));
        ASSERT_TRUE (presets.getChildFile ("Two.pge").replaceWithText ("old2"));
        dialogs.questions.clear();
        dialogs.answers = c.answers;
        dialogs.chosenFiles = c.chosen;

        PageModel page (host, 0);
        loadSave.pasteContainerText (page, block ("new1", "dwp1", "One.pge") + block ("new2", "dwp1", "Two.pge"), false);
        EXPECT_EQ (presets.getChildFile ("One.pge").loadFileAsString(), c.one);
        EXPECT_EQ (presets.getChildFile ("Two.pge").loadFileAsString(), c.two);
        EXPECT_EQ (dialogs.questions.size(), c.questionCount) << dialogs.questions.joinIntoString (" / ");
        // A file picked without an extension gets the block's extension.
        EXPECT_EQ (presets.getChildFile ("Picked.pge").loadFileAsString(), c.picked);
    }
    // The overwrite question names the file and its extension pattern.
    EXPECT_TRUE (dialogs.questions.contains ("Overwrite file One.pge *.pge"));
}

TEST_F (ContainerPaste, TargetsOutsideThePresetsFolderAreNeverWritten)
{
    // A sibling folder outside presets, plus a symbolic link inside presets that points to it.
    const auto outside = presets.getParentDirectory().getChildFile ("presets-other");
    outside.deleteRecursively();
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.createSymbolicLink (presets.getChildFile ("link"), true));

    PageModel page (host, 0);
    dialogs.answers = { 1 };
    // A "Folder:" header holds for the blocks after it, so the harmless block comes first.
    const auto text = block ("e", "dwp1", "e.pge") + block ("a", "dwp1", "../presets-other/a.pge")
                      + block ("b", "dwp1", "x.pge", "../presets-other") + block ("c", "dwp1", "c.pge", "link")
                      + block ("d", "dwp1", "d.pge", outside.getFullPathName());
    loadSave.pasteContainerText (page, text, true);

    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (presets.getChildFile ("e.pge").loadFileAsString(), "e");
    // Because some targets were refused, no success message is shown.
    EXPECT_FALSE (dialogs.messages.joinIntoString ("").contains ("Success!"));
    outside.deleteRecursively();
}

TEST_F (ContainerPaste, FilesThatCannotBeWrittenAreListedInsteadOfSuccess)
{
    // A folder where the file should go cannot be replaced by the file.
    ASSERT_TRUE (presets.getChildFile ("Taken.pge").createDirectory());
    ASSERT_TRUE (presets.getChildFile ("Taken.pge/inside").replaceWithText ("kept"));
    PageModel page (host, 0);
    dialogs.answers = { 1 };
    loadSave.pasteContainerText (page, block ("fine", "dwp1", "Good.pge") + block ("blocked", "dwp1", "Taken.pge"), false);

    EXPECT_EQ (presets.getChildFile ("Good.pge").loadFileAsString(), "fine");
    // After the good file is written, the message lists each file that could not be written by
    // full path, in place of success.
    EXPECT_EQ (dialogs.messages, juce::StringArray ({ "Attention: These files could not be saved:\n"
                                                      + presets.getChildFile ("Taken.pge").getFullPathName() }));

    juce::Array<ContainerEntry> entries{ ContainerEntry (presets.getChildFile ("Taken.pge").getFullPathName(),
                                                         encodeContainer ("x", "dwp1")) };
    // saveContainerFiles returns the failed path followed by a newline; here the single entry
    // targets a folder.
    EXPECT_EQ (loadSave.saveContainerFiles (entries, nullptr, false),
               presets.getChildFile ("Taken.pge").getFullPathName() + "\n");
}

TEST_F (ContainerPaste, NoQuestionOffTheMessageThread)
{
    PageModel page (host, 0);
    dialogs.answers = { 1, 1 };
    // The paste runs on a plain thread, where no question is asked and no file is written.
    std::thread (
        [&] {
            loadSave.pasteContainerText (page, block ("<page/>", "dwp1", "One.pge") + block ("<page/>", "dwp1", "Two.pge"),
                                         false);
        })
        .join();
    EXPECT_TRUE (dialogs.questions.isEmpty());
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
