/*
 * Tests the chord progression choose page: its load menu (clipboard, file, factory folders, recent
 * progressions), MIDI import through the chooser and the drop area, the boxes shown on each
 * failing path, the UI scale and generator menus, and the column layout. Each test scripts the
 * fixture's dialogs (answers, chosen files, clipboard), acts on the page, calls settle(), and then
 * reads back the progression, the generator's page index and the shown boxes.
 */
#include "base/ContainerText.h"
#include "storage/FileNameEscaping.h"
#include "ui/ChordPagesFixture.h"
#include "ui/ChordProgressionChooseComponent.h"

namespace
{
class ChordChoosePageTest : public ChordPagesFixture
{
protected:
    // Each test starts with factory progressions hidden and no remembered MIDI import folder, so
    // menus and chooser questions start from known contents; the 900x510 size is what the layout
    // test's pixel bounds assume.
    ChordChoosePageTest()
    {
        model.setIntVariable ("factoryChordProgressionsAvailable", 0);
        model.setStringVariable ("lastMidiImportFolder", {});
        page.setSize (900, 510);
    }

    // Two one-bar chords, C major over bass 36 and then A minor over bass 33, at velocity 90 on
    // channel 1. With the default 480 ticks per quarter a bar is 1920 ticks.
    juce::MidiFile twoBarMidi (int ticksPerQuarter = 480)
    {
        juce::MidiMessageSequence track;
        const int bar = 4 * ticksPerQuarter;
        for (const auto& chord : std::vector<TestChord>{ { { 36, 60, 64, 67 }, 0, bar }, { { 33, 57, 60, 64 }, bar, 2 * bar } })
            for (auto note : chord.notes)
            {
                track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)90), chord.start);
                track.addEvent (juce::MidiMessage::noteOff (1, note), chord.end);
            }
        // Links each note-on to its note-off, so the file holds complete notes.
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (ticksPerQuarter);
        midi.addTrack (track);
        return midi;
    }

    ChordProgressionChooseComponent page{ model };
};

// Import rescales bars to 384 ticks, so twoBarMidi() at 480 and twoBarMidi (96) both give these
// two chords.
const juce::StringArray twoBarsImported{ "0-384: 36 60 64 67", "384-768: 33 57 60 64" };
} // namespace

//==============================================================================
TEST_F (ChordChoosePageTest, LoadMenuOffersTheClipboardOnlyForAValidProgressionBlock)
{
    // Inserting a 0 after the "cps1_" prefix changes the encoded text, so that block no longer
    // passes its checksum.
    const auto block = encodeContainer (progressionText (twoBarProgression()), "cps1");
    struct Case
    {
        const char* what;
        juce::String clipboard;
        bool offered;
    };
    // Only a well-formed cps1 block enables the entry, even after other text; a lyp1 page block or
    // a damaged checksum does not.
    const Case cases[] = {
        { "empty", {}, false },
        { "plain text", "C Am F G", false },
        { "a page block", encodeContainer ("<page/>", "lyp1"), false },
        { "a progression block with a wrong checksum", block.replace ("cps1_", "cps1_0"), false },
        { "a progression block", block, true },
        { "a progression block after other text", "copied:\n" + encodeContainer ("<page/>", "lyp1") + "\n" + block, true },
    };
    for (const auto& c : cases)
    {
        // When the clipboard is not offered, the entry is still listed, but describe prefixes it
        // with "-".
        dialogs.clipboard = c.clipboard;
        // No recent progressions and no factory ones: the header and the two entries, no separator.
        EXPECT_EQ (describe (page.buildLoadMenu().entries),
                   juce::String ("# Load chord progression...\n[1] ... from file (*.cps format)\n") + (c.offered ? "" : "-")
                       + "[2] ... from clipboard")
            << c.what;
    }

    // The clipboard entry loads the block and goes to the edit page.
    progression.getGeneratorDefinitions().setRememberedName ("generator4barsStandard");
    // The scripted answer picks the clipboard entry; a successful load clears the remembered
    // generator name and moves the generator to page 1.
    dialogs.answers = { ChordProgressionChooseComponent::fromClipboardId };
    page.showLoadMenu();
    settle();
    EXPECT_EQ (describeChords (progression.getCurrentNotes()),
               juce::StringArray ({ "0-384: 48 60 64 67", "384-768: 45 57 60 64" }));
    EXPECT_TRUE (progression.getGeneratorDefinitions().getRememberedName().isEmpty());
    EXPECT_EQ (generator.getPageIndex(), 1);

    // The file entry opens the chooser in the own progressions folder.
    dialogs.answers = { ChordProgressionChooseComponent::fromFileId };
    // The chooser question joins the title, the start folder and the file pattern.
    page.showLoadMenu();
    EXPECT_EQ (dialogs.questions.strings.getLast(),
               "Choose a chord progression... " + getOwnChordProgressionsFolder().getFullPathName() + " *.cps");
}

TEST_F (ChordChoosePageTest, FactoryEntriesKeepTheirFullPathsAndEqualNamesInTwoFoldersStayApart)
{
    // Test folders go under the factory data folder and are deleted at the end of the test.
    const auto factory = getDataFolder().getChildFile ("chord progressions").getChildFile ("zz test folders");
    const auto jazz = factory.getChildFile ("Jazz").getChildFile ("Same name.cps");
    const auto pop = factory.getChildFile ("Pop").getChildFile ("Same name.cps");
    const auto jazzChords = std::vector<TestChord>{ { { 50, 62, 65, 69 }, 0, 384 } };
    const auto popChords = std::vector<TestChord>{ { { 43, 55, 59, 62 }, 0, 384 } };
    ASSERT_TRUE (jazz.getParentDirectory().createDirectory());
    ASSERT_TRUE (pop.getParentDirectory().createDirectory());
    ASSERT_TRUE (jazz.replaceWithText (progressionText (jazzChords)));
    ASSERT_TRUE (pop.replaceWithText (progressionText (popChords)));

    // Hidden because the constructor set factoryChordProgressionsAvailable to 0.
    EXPECT_FALSE (describe (page.buildLoadMenu().entries).contains ("Factory presets")) << "the setting hides them";

    model.setIntVariable ("factoryChordProgressionsAvailable", 1);
    const auto menu = page.buildLoadMenu();
    const auto text = describe (menu.entries);
    int jazzId = 0, popId = 0;
    // menu.files maps each menu id to its file; the two same-named files are matched by full path.
    for (const auto& [id, file] : menu.files)
    {
        jazzId = file == jazz ? id : jazzId;
        popId = file == pop ? id : popId;
    }
    ASSERT_NE (jazzId, 0);
    ASSERT_NE (popId, 0);
    // Different ids show that entries are keyed by their paths, not by their shared display name.
    EXPECT_NE (jazzId, popId);
    EXPECT_TRUE (text.contains ("---\n> Factory presets\n")) << text;
    // Nested folders indent by two spaces per level, and each file shows its name without the
    // extension.
    EXPECT_TRUE (text.contains ("\n  > zz test folders\n    > Jazz\n      [" + juce::String (jazzId)
                                + "] Same name\n    > Pop\n      [" + juce::String (popId) + "] Same name"))
        << text;

    // A one-chord file gives a note-on and a note-off for each of its 4 notes, so 8 events, and
    // the first event is the chord's first note: 50 for Jazz, 43 for Pop.
    for (const auto& [id, chords] : { std::pair (jazzId, jazzChords), std::pair (popId, popChords) })
    {
        page.runLoadMenuItem (menu, id);
        settle();
        EXPECT_EQ (progression.getCurrentNotes().getNumEvents(), 2 * (int)chords[0].notes.size());
        EXPECT_EQ (progression.getCurrentNotes().getEventPointer (0)->message.getNoteNumber(), chords[0].notes[0]) << id;
    }
    EXPECT_EQ (generator.getPageIndex(), 1);
    EXPECT_TRUE (shownBoxes().isEmpty()) << shownBoxes();
    factory.deleteRecursively();
}

TEST_F (ChordChoosePageTest, RecentProgressionsAreListedNewestFirstWithReadableNames)
{
    const auto folder = getLastChordProgressionsFolder();
    // Two recent files with the same content; only their names differ.
    for (const auto* name : { "2024-05-03 09##07 C Major (2 chords).cps", "2024-05-04 18##30 A Minor (1 chord).cps" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (progressionText (twoBarProgression())));

    page.refresh();
    // The later-named file is listed first.
    EXPECT_EQ (page.getRecentNames(),
               juce::StringArray ({ "2024-05-04 18##30 A Minor (1 chord).cps", "2024-05-03 09##07 C Major (2 chords).cps" }));
    const auto menu = page.buildLoadMenu();
    // Recent ids start at 100 in listed order, and "##" in a file name shows as ":" in the menu.
    EXPECT_TRUE (describe (menu.entries)
                     .endsWith ("---\n> Recent chord progressions\n  [100] 2024-05-04 18:30 A Minor (1 chord)\n"
                                "  [101] 2024-05-03 09:07 C Major (2 chords)"))
        << describe (menu.entries);

    // Id 101 is the second, older entry; loading it gives two chords and opens the edit page.
    page.runLoadMenuItem (menu, 101);
    settle();
    EXPECT_EQ (describeChords (progression.getCurrentNotes()).size(), 2);
    EXPECT_EQ (generator.getPageIndex(), 1);
}

TEST_F (ChordChoosePageTest, EveryWayInThatFailsKeepsTheProgressionAndSaysWhy)
{
    load (twoBarProgression());
    // Has a .cps extension but contains no chords, so loading it must fail with the format
    // message.
    const auto chordless = writeFile ("chordless.cps", juce::MemoryBlock ("data:;^data:;", 13));
    // These bytes are written as MIDI files below; the case list gives the message each one must
    // produce.
    const juce::uint8 truncated[] = { 'M', 'T', 'h', 'd', 0,   0,   0, 6, 0, 1,    0, 1,
                                      0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, 0x40, 0, 0x90 };
    const juce::uint8 smpte[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0,    0,  0,  1,    0xE7, 0x28, 'M',
                                  'T', 'r', 'k', 0,   0, 0, 8, 0, 0x90, 60, 90, 0x10, 0x80, 60,   0 };
    const auto hostile = writeFile ("hostile.mid", juce::MemoryBlock (truncated, sizeof (truncated)));
    const auto timecode = writeFile ("timecode.mid", juce::MemoryBlock (smpte, sizeof (smpte)));
    // 16 bytes that are not MIDI content, behind a .mid name.
    const auto notMidi = writeFile ("not midi.mid", juce::MemoryBlock ("RIFF\0\0\0\0WAVEfmt ", 16));
    // A well-formed file with one track holding only a tempo event (500000 microseconds per
    // quarter), so it parses but has no notes.
    juce::MidiFile silent;
    silent.setTicksPerQuarterNote (96);
    juce::MidiMessageSequence tempoOnly;
    tempoOnly.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    silent.addTrack (tempoOnly);
    const auto noNotes = writeMidi ("no notes.mid", silent);

    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::String says;
    };
    // Each case pairs an action with the exact text of the boxes it must show.
    const Case cases[] = {
        { "a .cps file without chords",
          [&]
          {
              dialogs.chosenFiles = { chordless };
              page.runLoadMenuItem (page.buildLoadMenu(), ChordProgressionChooseComponent::fromFileId);
          },
          "Attention: Couldn't load file. Reason:\nFile format not compatible." },
        { "a recent file that vanished",
          [&]
          {
              // A hand-built menu whose recent id points at a file that was never written, so the
              // load hits a missing file.
              ChordProgressionChooseComponent::LoadMenu menu;
              menu.files[ChordProgressionChooseComponent::firstRecentId] = scratch.getChildFile ("gone.cps");
              page.runLoadMenuItem (menu, ChordProgressionChooseComponent::firstRecentId);
          },
          "Attention: Couldn't load file. Reason:\nFile not available: " + scratch.getChildFile ("gone.cps").getFullPathName() },
        { "a clipboard block without chords",
          [&]
          {
              dialogs.clipboard = encodeContainer ("data:;^data:;", "cps1");
              page.runLoadMenuItem (page.buildLoadMenu(), ChordProgressionChooseComponent::fromClipboardId);
          },
          "Attention: Couldn't load the data. Reason:\nFile format not compatible." },
        { "a clipboard that changed while the menu was open",
          [&]
          {
              dialogs.clipboard = encodeContainer (progressionText (twoBarProgression()), "cps1");
              // The menu is built while the clipboard holds a valid block; the clipboard then
              // changes before the item runs, so the item must read the clipboard again when it
              // runs.
              const auto menu = page.buildLoadMenu();
              dialogs.clipboard = "something else";
              page.runLoadMenuItem (menu, ChordProgressionChooseComponent::fromClipboardId);
          },
          "No Data: Sorry, no compatible data was found." },
        { "a file that is no MIDI file, chosen",
          [&]
          {
              dialogs.chosenFiles = { notMidi };
              page.importMidiChordProgression();
          },
          "Error: Couldn't load MIDI file!" },
        { "a MIDI file cut short inside a note, dropped",
          [&] { page.getDropArea().filesDropped ({ hostile.getFullPathName() }, 10, 10); },
          "Error: The MIDI file doesn't contain any notes." },
        { "a MIDI file in time code", [&] { page.getDropArea().filesDropped ({ timecode.getFullPathName() }, 10, 10); },
          "Error: The MIDI file works with a time format that couldn't get recognized." },
        { "a MIDI file without notes", [&] { page.getDropArea().filesDropped ({ noNotes.getFullPathName() }, 10, 10); },
          "Error: The MIDI file doesn't contain any notes." },
        { "a generator that makes nothing", [&] { progression.generateProgression ("no such generator"); },
          "Error: The generator couldn't make a chord progression this time. Please try again." },
    };

    // Every case starts on page 0 with no messages; a failure must leave both the progression
    // state and the page unchanged, and show only its own message.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = state();
        dialogs.messages.clear();
        dialogs.warnings.clear();
        generator.setPageIndex (0);
        c.act();
        settle();
        EXPECT_EQ (state(), before);
        EXPECT_EQ (shownBoxes(), c.says);
        EXPECT_EQ (generator.getPageIndex(), 0);
    }
}

TEST_F (ChordChoosePageTest, MidiImportLoadsTheChosenFileAndRemembersItsFolder)
{
    // The file sits in an "imports" subfolder, and that folder is what must be remembered.
    const auto file = writeMidi ("imports/two bars.mid", twoBarMidi());
    dialogs.chosenFiles = { file };
    page.getImportButton().onClick();
    settle();
    // The start folder is empty here because the constructor cleared lastMidiImportFolder, which
    // is why two spaces appear between title and pattern.
    EXPECT_EQ (dialogs.questions, juce::StringArray ("Choose a MIDI chord progression...  *.mid; *.midi"));
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), twoBarsImported);
    EXPECT_EQ (generator.getPageIndex(), 1);
    EXPECT_EQ (model.getStringVariable ("lastMidiImportFolder", {}), file.getParentDirectory().getFullPathName());
    // The remembered folder is also written to settings.xml, with the path escaped.
    EXPECT_TRUE (getSettingsFolder()
                     .getChildFile ("settings.xml")
                     .loadFileAsString()
                     .contains (escapeFileName (file.getParentDirectory().getFullPathName())));

    // The next chooser starts there; cancelling it changes nothing.
    const auto before = state();
    page.importMidiChordProgression();
    // The second chooser starts in the remembered folder.
    EXPECT_EQ (dialogs.questions[1],
               "Choose a MIDI chord progression... " + file.getParentDirectory().getFullPathName() + " *.mid; *.midi");
    EXPECT_EQ (state(), before);
}

TEST_F (ChordChoosePageTest, DropAreaTakesExactlyOneMidiFile)
{
    auto& drop = page.getDropArea();
    struct Case
    {
        juce::StringArray files;
        bool taken;
    };
    // The extension check ignores case (.MIDI is taken), looks only at the last extension
    // (.midi.txt is not), and needs exactly one file.
    const Case cases[] = {
        { { "/x/chords.mid" }, true },  { { "/x/chords.MIDI" }, true },        { { "/x/chords.midi.txt" }, false },
        { { "/x/chords.cps" }, false }, { { "/x/a.mid", "/x/b.mid" }, false }, { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (drop.isInterestedInFileDrag (c.files), c.taken) << c.files.joinIntoString (", ");

    // Hovering starts on drag enter and ends on drag exit.
    drop.fileDragEnter ({ "/x/chords.mid" }, 5, 5);
    EXPECT_TRUE (drop.isHovering());
    drop.fileDragExit ({ "/x/chords.mid" });
    EXPECT_FALSE (drop.isHovering());

    // A folder named like a MIDI file is ignored; a MIDI file is imported.
    const auto folder = scratch.getChildFile ("folder.mid");
    // A folder named "folder.mid" passes the name check but is not imported: nothing loads and no
    // box shows.
    ASSERT_TRUE (folder.createDirectory());
    drop.filesDropped ({ folder.getFullPathName() }, 5, 5);
    settle();
    EXPECT_EQ (progression.getCurrentNotes().getNumEvents(), 0);
    EXPECT_TRUE (shownBoxes().isEmpty());

    // At 96 ticks per quarter the import still gives 384-tick bars, the same chords as at 480.
    drop.filesDropped ({ writeMidi ("dropped.mid", twoBarMidi (96)).getFullPathName() }, 5, 5);
    settle();
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), twoBarsImported);
    EXPECT_EQ (generator.getPageIndex(), 1);
}

TEST_F (ChordChoosePageTest, ScaleMenuOffersFiftyToTwoHundredPercent)
{
    model.setDoubleVariable ("uiScaleFactor", 1.0);
    // The menu lists 16 entries, 50% to 200% in steps of 10; with the scale at 1.0, entry [6] (i =
    // 5) is starred. Answer 11 picks 50 + 10 * 10 = 150%, so the scale becomes 1.5.
    dialogs.answers = { 11 };
    page.getSettingsButton().onClick();
    juce::StringArray expected ("# UI scaling");
    for (int i = 0; i < 16; ++i)
        expected.add (juce::String (i == 5 ? "*" : "") + "[" + juce::String (i + 1) + "] " + juce::String (50 + 10 * i) + "%");
    EXPECT_EQ (dialogs.menus[0], expected.joinIntoString ("\n"));
    EXPECT_DOUBLE_EQ (model.getDoubleVariable ("uiScaleFactor", 0.0), 1.5);

    // Dismissing the menu keeps 1.5, and the star now sits on [11].
    dialogs.answers = { 0 }; // dismissed
    page.showUiScaleMenu();
    EXPECT_TRUE (dialogs.menus[1].contains ("*[11] 150%"));
    EXPECT_DOUBLE_EQ (model.getDoubleVariable ("uiScaleFactor", 0.0), 1.5);
    // Resets the shared scale factor so later tests start at 1.0.
    model.applyUiScaleFactor (1.0);
}

TEST_F (ChordChoosePageTest, ColumnMovesUpWhenTheBackButtonAppears)
{
    // With an empty progression there is no back button: the column starts at y 342, buttons are
    // 32 apart, and the drop area spans three button heights, 3 * 26 + 2 * 6 = 90.
    progression.clear();
    page.refresh();
    EXPECT_FALSE (page.getBackButton().isVisible());
    EXPECT_EQ (page.getGenerateButton().getBounds(), juce::Rectangle<int> (183, 342, 258, 26));
    EXPECT_EQ (page.getLoadButton().getY(), 342 + 2 * 32);
    EXPECT_EQ (page.getDropArea().getBounds(), juce::Rectangle<int> (468, 342, 258, 3 * 26 + 2 * 6));
    EXPECT_EQ (page.getInfoLabel().getY(), 303);

    // With a progression loaded, the back button takes a fourth slot: the column moves up to 326,
    // the spacing drops to 31, and the drop area grows to 4 * 26 + 3 * 5 = 119.
    load (twoBarProgression());
    page.refresh();
    EXPECT_TRUE (page.getBackButton().isVisible());
    EXPECT_EQ (page.getGenerateButton().getY(), 326);
    EXPECT_EQ (page.getBackButton().getY(), 326 + 3 * 31);
    EXPECT_EQ (page.getHelpLink().getY(), 458);
    EXPECT_EQ (page.getDropArea().getBounds(), juce::Rectangle<int> (468, 326, 258, 4 * 26 + 3 * 5));
    EXPECT_EQ (page.getVersionLabel().getBounds(), juce::Rectangle<int> (688, 14, 198, 25));

    // Back: the progression is accepted as it is, and the patches show.
    page.getBackButton().onClick();
    settle();
    // Back skips the edit page and goes straight to page 2.
    EXPECT_EQ (generator.getPageIndex(), 2);
}

TEST_F (ChordChoosePageTest, AboutAndRequirementBoxesSayWhatTheyShould)
{
    EXPECT_EQ (page.getVersionLabel().getText(), "Corvalis v1.0.0");
    // A mouse-up on the version label opens the about box, and the help link opens the import
    // requirements; both arrive as messages in that order.
    page.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                    &page.getVersionLabel(), &page.getVersionLabel(), juce::Time(), {}, juce::Time(), 1, false));
    page.getHelpLink().onClick();
    ASSERT_EQ (dialogs.messages.size(), 2);
    EXPECT_TRUE (
        dialogs.messages[0].startsWith ("About Corvalis v1.0.0: Build date: 2022-11-01\n\nCorvalis is made by Brightmoss.\n"
                                        "https://www.brightmoss.com/corvalis"))
        << dialogs.messages[0];
    EXPECT_EQ (dialogs.messages[1],
               "MIDI import requirements: When you import a MIDI chord file, it should look like this:      \n\n"
               "1) Contains only chords, no melodies.\n2) Contains only one MIDI channel with data.\n"
               "3) All notes are quantized to 16th notes.\n4) Recommended: Dedicated bass notes.");
}

TEST_F (ChordChoosePageTest, GeneratorMenuMakesAProgressionOfTheChosenStyle)
{
    const auto names = progression.getGeneratorNames();
    // Two generators at least, so answer 2 is a real choice; its name becomes the remembered one,
    // notes are generated and the edit page opens.
    ASSERT_GE (names.size(), 2);
    EXPECT_TRUE (page.getGenerateButton().isVisible());
    dialogs.answers = { 2 };
    page.getGenerateButton().onClick();
    settle();
    EXPECT_TRUE (dialogs.menus[0].startsWith ("# Choose your generator algorithm:\n[1] " + names[0] + "\n[2] " + names[1]))
        << dialogs.menus[0];
    EXPECT_EQ (progression.getGeneratorDefinitions().getRememberedName(), names[1]);
    EXPECT_GT (progression.getCurrentNotes().getNumEvents(), 0);
    EXPECT_EQ (generator.getPageIndex(), 1);
}
