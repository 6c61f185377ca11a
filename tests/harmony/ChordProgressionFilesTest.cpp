/*
 * Checks how the chord progression model gets progressions in and out: MIDI import, .cps files
 * opened and saved through choosers, clipboard copy and paste, the generator menu, generator runs
 * and the recent-progressions folder. The fixture hands the model a ScriptedDialogs object. That
 * object records every warning, question, menu and clipboard text, and hands back scripted files
 * and menu answers. Small helpers build MIDI files in memory from chord lists, write them into a
 * scratch folder and load them through the path-based import. state() captures what a failed
 * action must leave untouched, so each failure case compares it before and after.
 */
#include "base/ContainerText.h"
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "harmony/ProgressionChords.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// One chord of a test track: its note numbers sound together from tick start until tick end.
struct Chord
{
    std::vector<int> notes;
    int start;
    int end;
};

// Builds a channel-1 track where every note of each chord gets a note-on at velocity 90 at the
// chord's start and a note-off at its end.
juce::MidiMessageSequence chordTrack (const std::vector<Chord>& chords)
{
    juce::MidiMessageSequence track;
    for (const auto& chord : chords)
    {
        for (auto note : chord.notes)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)90), chord.start);
            track.addEvent (juce::MidiMessage::noteOff (1, note), chord.end);
        }
    }
    // Links each note-on to its note-off, so the pairs are matched before the track is written
    // out.
    track.updateMatchedPairs();
    return track;
}

/** C major over C, then A minor over A, one bar each at the given resolution. */
juce::MidiMessageSequence twoBars (int ticksPerQuarter)
{
    // At 480 ticks a quarter a bar is 1920 ticks. After import at 96 ticks a quarter the same bar
    // reads 384, which is why twoBarsOriginal holds 0-384 and 384-768 whatever resolution the file
    // used.
    const int bar = 4 * ticksPerQuarter;
    return chordTrack ({ { { 36, 60, 64, 67 }, 0, bar }, { { 33, 57, 60, 64 }, bar, 2 * bar } });
}

/** Kick drum on every quarter of a bar, on the drum channel 10. */
juce::MidiMessageSequence drumTrack()
{
    juce::MidiMessageSequence track;
    for (int beat = 0; beat < 4; ++beat)
    {
        // Ticks assume 96 per quarter, so each hit starts on a beat and lasts an eighth (48
        // ticks); import finds no usable notes in such a track.
        track.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8)110), beat * 96);
        track.addEvent (juce::MidiMessage::noteOff (10, 36), beat * 96 + 48);
    }
    return track;
}

juce::MidiMessageSequence tempoTrack()
{
    juce::MidiMessageSequence track;
    // 500000 microseconds per quarter is 120 beats a minute; the track has no notes, so import has
    // to pass over it.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    return track;
}

juce::MemoryBlock bytesOf (const juce::MidiFile& midi)
{
    juce::MemoryOutputStream out;
    // Writes a format 1 (multi-track) MIDI file.
    midi.writeTo (out, 1);
    return out.getMemoryBlock();
}

juce::MemoryBlock bytesOf (int ticksPerQuarter, const std::vector<juce::MidiMessageSequence>& tracks)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    for (const auto& track : tracks)
        midi.addTrack (track);
    return bytesOf (midi);
}

/** The file with one more chunk of junk bytes of the given size, counted as a track. */
juce::MemoryBlock withJunkChunk (juce::MemoryBlock bytes, int size)
{
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    // In a standard MIDI header, bytes 10 and 11 hold the track count big-endian; it is raised by
    // one to cover the appended chunk, so a one-track file is patched to say two.
    const int tracks = (data[10] << 8 | data[11]) + 1;
    data[10] = (juce::uint8) (tracks >> 8);
    data[11] = (juce::uint8)tracks;
    // The stream appends to the existing block rather than overwriting it.
    juce::MemoryOutputStream out (bytes, true);
    out.write ("XJNK", 4);
    // The chunk is a four-byte name, a big-endian length and that many zero bytes; at 3 MiB the
    // file is refused as unreadable, at 1 KiB the reader skips it.
    out.writeIntBigEndian (size);
    out.writeRepeatedByte (0, (size_t)size);
    out.flush();
    return out.getMemoryBlock();
}

// Expected imported chords at 96 ticks a quarter, written as "start-end: notes".
const juce::StringArray twoBarsOriginal{ "0-384: 36 60 64 67", "384-768: 33 57 60 64" };
// The voiced form lifts each bass note an octave (36 to 48, 33 to 45) and keeps the upper notes.
const juce::StringArray twoBarsVoiced{ "0-384: 48 60 64 67", "384-768: 45 57 60 64" };

// Fixture giving each test a fresh plugin model wired to scripted dialogs and empty progression
// folders.
class ChordProgressionFilesTest : public testing::Test
{
protected:
    ChordProgressionFilesTest()
    {
        // dialogs is declared before pluginModel, so it is built first and destroyed last, and the
        // pointer stays valid for the model's whole life.
        pluginModel.getLoadSave().setUserDialogs (&dialogs);
        // Emptying the scratch, recent and own folders lets file counts and recent lists in each
        // test depend on that test alone.
        for (const auto& folder : { scratch, getLastChordProgressionsFolder(), getOwnChordProgressionsFolder() })
        {
            folder.deleteRecursively();
            folder.createDirectory();
        }
    }

    // Only scratch is removed here; the two progression folders are emptied again by the next
    // test's constructor.
    ~ChordProgressionFilesTest() override { scratch.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = scratch.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    void import (const juce::MemoryBlock& bytes)
    {
        // Goes through the same path-based entry point that must silently ignore empty, missing,
        // folder and relative paths.
        progression.loadMidiFileAsProgression (write ("import.mid", bytes).getFullPathName());
    }

    /** Everything that must stay when an action fails. */
    juce::String state() { return progression.toCpsText() + "|" + generator.getScaleModel().getDisplayName(); }

    ScriptedDialogs dialogs;
    PluginModel pluginModel;
    // These references are bound after pluginModel is built, because members initialise in
    // declaration order.
    GeneratorModel& generator = pluginModel.getGeneratorModel();
    ChordProgressionModel& progression = generator.getChordProgressionModel();
    // Scratch lies apart from the recent and own progression folders, so files written here never
    // count as saved progressions.
    juce::File scratch = TestHome::folder().getChildFile ("chord-files");
};
} // namespace

//==============================================================================
TEST_F (ChordProgressionFilesTest, ImportTakesTheFirstTrackWithNotesVoicesItAndFitsTheScale)
{
    // A remembered generator name is set so the test can see the import clear it.
    progression.getGeneratorDefinitions().setRememberedName ("generator4barsStandard");
    MessageRecorder recorder (progression);
    import (bytesOf (480, { tempoTrack(), twoBars (480) }));

    // The tempo track comes first, so this also shows that a track without notes is passed over
    // for the next one.
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), twoBarsOriginal);
    EXPECT_EQ (describeChords (progression.getCurrentNotes()), twoBarsVoiced);
    EXPECT_EQ (generator.getScaleModel().getDisplayName(), "C Major");
    // A successful import sends exactly these two messages, in this order.
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "cpmChordProgressionUpdate", "cpmChordProgressionAvailable" }));
    EXPECT_TRUE (progression.getGeneratorDefinitions().getRememberedName().isEmpty());
    EXPECT_TRUE (dialogs.warnings.isEmpty());
    // The imported sequence is stored at 96 ticks a quarter whatever the file used.
    EXPECT_EQ (progression.getCurrentSequence().getTimeFormat(), 96);
}

TEST_F (ChordProgressionFilesTest, ImportScalesTicksOfAnyResolution)
{
    // 1 is the coarsest resolution; 32767 is the largest positive division a MIDI header can hold,
    // since its top bit marks SMPTE time.
    for (const int ticksPerQuarter : { 1, 7, 96, 100, 191, 480, 960, 32767 })
    {
        SCOPED_TRACE (ticksPerQuarter);
        // Clearing first means a failed import cannot pass by leaving the previous chords in
        // place.
        progression.clear();
        import (bytesOf (ticksPerQuarter, { twoBars (ticksPerQuarter) }));
        EXPECT_EQ (describeChords (progression.getOriginalNotes()), twoBarsOriginal);
    }

    // Chord changes off the grid land on the nearest eighth note.
    import (bytesOf (1000, { chordTrack ({ { { 36, 60, 64, 67 }, 0, 4010 }, { { 33, 57, 60, 64 }, 4010, 8000 } }) }));
    // At 1000 ticks a quarter an eighth is 500 ticks; the change at 4010 rounds to 4000, exactly
    // one bar, giving the same two one-bar chords.
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), twoBarsOriginal);
}

TEST_F (ChordProgressionFilesTest, ImportTakesAUsableMetreAndIgnoresAnAbsurdOne)
{
    struct Case
    {
        int numerator, denominator;
        const char* metre;
        juce::StringArray chords;
    };
    // At 96 ticks a quarter a 3/4 bar and a 6/8 bar are both 288 ticks, so each chord fills one
    // bar. The absurd signature falls back to 4/4, so the second chord is stretched to 768 to
    // close the second 384-tick bar.
    const Case cases[] = {
        { 3, 4, "mt:3;mb:4;", { "0-288: 36 60 64 67", "288-576: 33 57 60 64" } },
        { 6, 8, "mt:6;mb:8;", { "0-288: 36 60 64 67", "288-576: 33 57 60 64" } },
        { 255, 65536, "mt:4;mb:4;", { "0-288: 36 60 64 67", "288-768: 33 57 60 64" } }, // ends on a 4/4 bar line
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.metre);
        auto chords = chordTrack ({ { { 36, 60, 64, 67 }, 0, 288 }, { { 33, 57, 60, 64 }, 288, 576 } });
        // The time signature sits at tick 0, so it governs the whole track.
        chords.addEvent (juce::MidiMessage::timeSignatureMetaEvent (c.numerator, c.denominator), 0);
        import (bytesOf (96, { chords }));
        EXPECT_EQ (describeChords (progression.getOriginalNotes()), c.chords);
        // The metre is stored in the progression text as mt and mb entries.
        EXPECT_TRUE (progression.toCpsText().contains (c.metre));
    }
}

TEST_F (ChordProgressionFilesTest, StrayEventsNeitherStretchNorBreakTheImport)
{
    auto track = twoBars (480);
    // 480*4*500 ticks is bar 500 in 4/4. Neither a note-off with no note-on nor the controller
    // after it may lengthen the progression.
    track.addEvent (juce::MidiMessage::noteOff (1, 70), 480 * 4 * 500);             // ends no note
    track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 480 * 4 * 600); // not a note
    // 0x0fffffff is the largest delta a MIDI variable-length number can hold. The 256-bar limit is
    // 491520 ticks at 480 a quarter, so this note is dropped and an info text names the limit.
    track.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8)90), 0x0ffffff0);
    track.addEvent (juce::MidiMessage::noteOff (1, 72), 0x0fffffff); // far beyond any progression
    import (bytesOf (480, { track }));
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), twoBarsOriginal);
    EXPECT_TRUE (progression.getInfoTexts().contains (
        "Left out the notes after bar 256: an imported progression lasts at most 256 bars."));

    // Damaged note events (a data byte above 127) are no notes.
    const juce::uint8 damaged[] = { 'M', 'T',  'h', 'd',  0,    0, 0,    6,  0,    0,  0,    1,    0,    96,   'M',
                                    'T', 'r',  'k', 0,    0,    0, 21,   0,  0x90, 36, 90,   0,    0x90, 0xff, 90,
                                    0,   0x90, 64,  0xff, 0x83, 0, 0x80, 36, 0,    0,  0xff, 0x2f, 0 };
    import (juce::MemoryBlock (damaged, sizeof (damaged)));
    // Only one note of the damaged file comes through, and it fills one bar.
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), juce::StringArray ("0-384: 36"));

    // A note-on repeated while it sounds ends the sounding one; a note that never ends is kept.
    juce::MidiMessageSequence repeated;
    for (int tick : { 0, 192, 400 })
        repeated.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), tick);
    import (bytesOf (96, { repeated }));
    // Note 60 ends up as a single chord from 0 to 384.
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), juce::StringArray ({ "0-384: 60" }));
}

TEST_F (ChordProgressionFilesTest, ImportOfManyEventsIsCapped)
{
    juce::MidiMessageSequence track;
    // 15000 eighth notes alternating between 48 and 55 make 30000 events, well past the cap.
    for (int i = 0; i < 15000; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 48 + i % 2 * 7, (juce::uint8)90), i * 48);
        track.addEvent (juce::MidiMessage::noteOff (1, 48 + i % 2 * 7), i * 48 + 47);
    }
    import (bytesOf (96, { track }));

    const auto& original = progression.getOriginalNotes();
    ASSERT_GT (original.getNumEvents(), 0);
    EXPECT_LE (original.getNumEvents(), ChordProgressionFileData::maxEvents);
    // Each kept note is two events spanning 48 ticks, so maxEvents events hold at most maxEvents/2
    // notes; one 384-tick bar is allowed on top for rounding the end.
    EXPECT_LE (original.getEndTime(), ChordProgressionFileData::maxEvents / 2 * 48 + 384);
    // Cutting the file is reported as an info text, not as a warning dialog.
    EXPECT_TRUE (dialogs.warnings.isEmpty());
    EXPECT_TRUE (progression.getInfoTexts().contains ("Left out the notes after the first 10000."));
}

TEST_F (ChordProgressionFilesTest, UnusableMidiFilesShowWhyAndChangeNothing)
{
    juce::MidiFile smpte;
    // A negative division marks SMPTE time, which the import refuses with the time-format warning.
    smpte.setTicksPerQuarterNote (-25 * 256 + 40); // 25 frames a second, 40 ticks a frame
    smpte.addTrack (twoBars (96));

    juce::MidiMessageSequence silent;
    // A note-on with velocity 0 counts as a note-off in MIDI, so this track has no sounding note.
    silent.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)0), 0);
    silent.addEvent (juce::MidiMessage::noteOff (1, 60), 96);

    // Cut inside the header: a file cut later is read with the events it has.
    auto truncated = bytesOf (96, { twoBars (96) });
    // Keeps only the first 12 bytes, which ends inside the 14-byte header.
    truncated.setSize (12);

    const juce::String unreadable = "Error: Couldn't load MIDI file!";
    const juce::String noNotes = "Error: The MIDI file doesn't contain any notes.";
    // Each case is a file the import must refuse, with the one warning it must show. The last case
    // uses one tick a quarter, so its note at tick 20000000 lies millions of bars in, past the
    // 256-bar limit, and no notes are left.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String warning;
    } cases[] = {
        { "not MIDI", juce::MemoryBlock ("this is not a MIDI file", 23), unreadable },
        { "truncated", truncated, unreadable },
        { "too large", withJunkChunk (bytesOf (96, { twoBars (96) }), 3 * 1024 * 1024), unreadable },
        { "SMPTE", bytesOf (smpte), "Error: The MIDI file works with a time format that couldn't get recognized." },
        { "no ticks", bytesOf (0, { twoBars (96) }),
          "Error: The MIDI file works with a time format that couldn't get recognized." },
        { "no tracks", bytesOf (96, {}), "Error: The MIDI file doesn't contain any tracks." },
        { "tempo only", bytesOf (96, { tempoTrack(), tempoTrack() }), noNotes },
        { "silent notes", bytesOf (96, { silent }), noNotes },
        { "drum notes only", bytesOf (96, { drumTrack() }), noNotes },
        { "notes beyond any progression", bytesOf (1, { chordTrack ({ { { 60 }, 20000000, 20000001 } }) }), noNotes },
    };

    // An example progression is loaded first, so each refusal is checked against a non-empty
    // state.
    progression.setExampleProgression();
    const auto before = state();
    MessageRecorder recorder (progression);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        import (c.bytes);
        // Exactly one warning per case; the list is cleared at the end of each pass so the next
        // case is judged alone.
        EXPECT_EQ (dialogs.warnings, juce::StringArray (c.warning));
        EXPECT_EQ (state(), before);
        // A refused file sends neither an update nor an availability message.
        EXPECT_EQ (recorder.take(), juce::StringArray());
        dialogs.warnings.clear();
    }

    // Nothing to read at all: no message either.
    for (const auto& path : { juce::String(), scratch.getFullPathName(), scratch.getChildFile ("missing.mid").getFullPathName(),
                              juce::String ("relative.mid") })
        progression.loadMidiFileAsProgression (path);
    // Empty, folder, missing and relative paths are all ignored without any warning.
    EXPECT_TRUE (dialogs.warnings.isEmpty());
    EXPECT_EQ (state(), before);

    // A junk chunk the reader skips is fine while the file stays small.
    import (withJunkChunk (bytesOf (96, { twoBars (96) }), 1024));
    // The 1 KiB chunk is skipped and the chords import as usual.
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), twoBarsOriginal);
}

//==============================================================================
TEST_F (ChordProgressionFilesTest, OpenChooserLoadsTheChosenFileAndIgnoresUnusableOnes)
{
    progression.setExampleProgression();
    const auto example = progression.toCpsText();
    const auto good = scratch.getChildFile ("good.cps");
    // Line breaks around the text must not stop the file from loading.
    good.replaceWithText ("\r\n" + example + "\r\n");
    const auto bad = scratch.getChildFile ("bad.cps");
    bad.replaceWithText ("no progression here");

    progression.clear();
    auto& definitions = progression.getGeneratorDefinitions();
    definitions.setRememberedName ("generator4barsStandard");

    // Cancelled, a folder, a missing file and a file without a progression change nothing.
    dialogs.chosenFiles = { juce::File(), scratch, scratch.getChildFile ("missing.cps"), bad };
    // The expected questions show that an empty, missing or relative start folder reaches the
    // chooser as an empty folder, while the real scratch path in the fourth call is passed
    // through.
    for (const auto* start : { "", "/no/such/folder", "relative" })
        progression.chooseProgressionFile (start);
    progression.chooseProgressionFile (scratch.getFullPathName());
    // None of the four chosen entries loads, so the progression stays empty and the remembered
    // generator name survives.
    EXPECT_EQ (progression.getCurrentNotes().getNumEvents(), 0);
    EXPECT_EQ (definitions.getRememberedName(), "generator4barsStandard");
    // Each question holds the title, the start folder and the file pattern, separated by spaces.
    EXPECT_EQ (dialogs.questions,
               juce::StringArray ("Choose a chord progression...  *.cps", "Choose a chord progression...  *.cps",
                                  "Choose a chord progression...  *.cps",
                                  "Choose a chord progression... " + scratch.getFullPathName() + " *.cps"));

    dialogs.chosenFiles = { good };
    progression.chooseProgressionFile (scratch.getFullPathName());
    EXPECT_EQ (progression.toCpsText(), example);
    // Loading a .cps file clears the remembered generator name.
    EXPECT_TRUE (definitions.getRememberedName().isEmpty());
}

TEST_F (ChordProgressionFilesTest, SaveChooserWritesTheTextOfTheMomentItOpened)
{
    progression.setExampleProgression();
    const auto text = progression.toCpsText();
    const auto folder = getOwnChordProgressionsFolder();

    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // A name without an extension gets .cps; an existing extension keeps its case; the characters
    // :, ? and * are dropped.
    const Case cases[] = {
        { "mine", "mine.cps" },
        { "Mine.CPS", "Mine.CPS" },
        { "my:prog?*.cps", "myprog.cps" },
    };
    for (const auto& c : cases)
    {
        dialogs.chosenFiles = { folder.getChildFile (c.chosen) };
        progression.saveWithChooser();
        EXPECT_EQ (folder.getChildFile (c.written).loadFileAsString(), text) << c.chosen;
    }
    // The save chooser opens on preset.cps in the own progressions folder.
    EXPECT_EQ (dialogs.questions[0],
               "Save chord progression... " + folder.getChildFile ("preset.cps").getFullPathName() + " *.cps");

    dialogs.chosenFiles.clear(); // cancelled
    progression.saveWithChooser();
    // A cancelled save leaves just the three files written above.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 3);

    folder.deleteRecursively();
    dialogs.questions.clear();
    progression.saveWithChooser();
    // With the folder gone, the save warns and asks no question.
    EXPECT_EQ (dialogs.warnings, juce::StringArray ("Error: Chord progression directory not available!"));
    EXPECT_TRUE (dialogs.questions.isEmpty());
}

TEST_F (ChordProgressionFilesTest, ClipboardCarriesTheProgressionAsACps1Block)
{
    progression.setExampleProgression();
    const auto text = progression.toCpsText();
    progression.copyToClipboard();
    // The clipboard holds a container block that may contain spaces; once they are removed it
    // decodes to exactly the progression text.
    EXPECT_EQ (decodeContainer (dialogs.clipboard.removeCharacters (" ")), text);
    const auto copied = dialogs.clipboard;

    progression.clear();
    // Empty text, plain text, a container of another kind and the copy with its block marker
    // altered must all be refused, and pasting them changes nothing.
    for (const auto& other : { juce::String(), juce::String ("plain text"), encodeContainer ("<page/>", "lyp1"),
                               copied.replace ("wkqscps1_", "wkqscps1_0") })
    {
        dialogs.clipboard = other;
        EXPECT_FALSE (progression.canPasteFromClipboard()) << other;
        progression.pasteFromClipboard();
        EXPECT_EQ (progression.getCurrentNotes().getNumEvents(), 0) << other;
    }
    dialogs.clipboard = encodeContainer ("no progression", "cps1");
    // A cps1 block counts as pasteable even when its content is no progression; the paste then
    // leaves the progression empty.
    EXPECT_TRUE (progression.canPasteFromClipboard());
    progression.pasteFromClipboard();
    EXPECT_EQ (progression.getCurrentNotes().getNumEvents(), 0);

    progression.getGeneratorDefinitions().setRememberedName ("generator4barsStandard");
    // The cps1 block is found among other text and another container; pasting restores the text
    // and clears the remembered generator name.
    dialogs.clipboard = "copied: " + encodeContainer ("<page/>", "lyp1") + "\n" + copied + "\n";
    EXPECT_TRUE (progression.canPasteFromClipboard());
    progression.pasteFromClipboard();
    EXPECT_EQ (progression.toCpsText(), text);
    EXPECT_TRUE (progression.getGeneratorDefinitions().getRememberedName().isEmpty());
}

TEST_F (ChordProgressionFilesTest, AnImportedMetreTravelsThroughFilesTheClipboardTheRecentListAndTheState)
{
    // Three chords of 288 ticks each make three bars of 3/4 at 96 ticks a quarter, 864 ticks in
    // all.
    auto chords =
        chordTrack ({ { { 45, 57, 60, 64 }, 0, 288 }, { { 41, 57, 60, 65 }, 288, 576 }, { { 43, 55, 59, 62 }, 576, 864 } });
    chords.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0);
    import (bytesOf (96, { chords }));
    const auto text = progression.toCpsText();
    ASSERT_TRUE (text.contains ("mt:3;mb:4;"));
    const auto chordsShown = describeChords (progression.getCurrentNotes());

    // The loop the player takes up at the next tick of the host's clock (stopped here).
    auto heardLoopLength = [this]
    {
        // One clock tick is fed so the player takes up the current progression before its loop
        // length is read.
        auto& player = generator.getDawSyncedMidiFilePlayer();
        juce::MidiBuffer unused;
        player.onClockTick (0, 0, false, unused, 0.0, 0);
        return player.getLoopLength();
    };
    auto expectThreeFour = [&] (const char* way)
    {
        // 288 ticks a bar is 3/4 at 96 ticks a quarter.
        EXPECT_EQ (progression.getTicksPerBar(), 288) << way;
        EXPECT_EQ (progression.toCpsText(), text) << way;
        EXPECT_EQ (describeChords (progression.getCurrentNotes()), chordsShown) << way;
        // The loop the host hears is the three bars, not four of 4/4.
        EXPECT_EQ (heardLoopLength(), 864) << way;
    };

    const auto saved = getOwnChordProgressionsFolder().getChildFile ("waltz.cps");
    dialogs.chosenFiles = { saved };
    progression.saveWithChooser();
    // Each route clears the progression before reloading, so a pass shows the metre came back
    // through that route alone.
    progression.clear();
    dialogs.chosenFiles = { saved };
    progression.chooseProgressionFile (saved.getParentDirectory().getFullPathName());
    expectThreeFour ("a .cps file");

    progression.copyToClipboard();
    progression.clear();
    progression.pasteFromClipboard();
    expectThreeFour ("the clipboard");

    // The fixture emptied the recent folder, so this save is the only recent file.
    progression.saveToRecentFolder();
    progression.clear();
    const auto recent = progression.listRecentProgressionTexts();
    ASSERT_EQ (recent.size(), 1);
    ASSERT_TRUE (progression.loadProgressionFile (getLastChordProgressionsFolder().getChildFile (recent[0])));
    expectThreeFour ("the recent list");

    // The state round trip is checked for bar length and text only.
    const auto state = generator.createStateXml();
    progression.clear();
    generator.setStateFromXml (*state);
    EXPECT_EQ (progression.getTicksPerBar(), 288);
    EXPECT_EQ (progression.toCpsText(), text);

    // Files from before metres were kept load as they always did: in 4/4.
    ASSERT_TRUE (progression.loadProgressionText (text.replace ("mt:3;mb:4;", ""), {}));
    // Without the metre entries a bar falls back to 384 ticks, so the same three bars loop over 3
    // × 384 = 1152 ticks.
    EXPECT_EQ (progression.getTicksPerBar(), 384);
    EXPECT_EQ (heardLoopLength(), 1152);
}

//==============================================================================
TEST_F (ChordProgressionFilesTest, GeneratorMenuOffersGeneratorsAndOptions)
{
    auto& definitions = progression.getGeneratorDefinitions();
    const auto names = definitions.getNames();
    // At least two generators are needed so that index 1 can be the remembered one.
    ASSERT_GE (names.size(), 2);
    // A definition named "---" shows as a separator line; the one after it is numbered
    // names.size()+2, as the expected menu shows.
    definitions.addDefinition ("tmp", { "Name: ---", "Bars and Chords Amount: 4, 4" }, true);
    definitions.addDefinition ("tmp", { "Name: after the line", "Bars and Chords Amount: 4, 4" }, true);
    definitions.setRememberedName (names[1]);
    pluginModel.setStringVariable ("lockGeneratorScale", "1");

    juce::StringArray generators;
    // Menu items count from 1, and a star marks the remembered generator.
    for (int i = 0; i < names.size(); ++i)
        generators.add ((i == 1 ? "*[" : "[") + juce::String (i + 1) + "] " + names[i]);
    generators.add ("---");
    generators.add ("[" + juce::String (names.size() + 2) + "] after the line");

    // The first flag alone gives the generator list; both flags add the lock setting and the other
    // options; the second flag alone gives only the other options.
    progression.showGeneratorMenu (true, false);
    progression.showGeneratorMenu (true, true);
    progression.showGeneratorMenu (false, true);
    // With the first flag alone no generator is starred.
    const auto plain = "# Choose your generator algorithm:\n" + generators.joinIntoString ("\n").replace ("*[", "[");
    const auto full = "# Generator settings:\n*[424242] Lock scale\n# Choose your generator algorithm:\n"
                      + generators.joinIntoString ("\n")
                      + "\n---\n# Other options:\n[424243] Save chord progression\n[424244] Copy chord progression to clipboard";
    // Each shown menu is recorded as one text, in call order.
    EXPECT_EQ (dialogs.menus,
               juce::StringArray (plain, full, "[424243] Save chord progression\n[424244] Copy chord progression to clipboard"));
}

TEST_F (ChordProgressionFilesTest, GeneratorMenuChoicesRunTheirActions)
{
    progression.setExampleProgression();

    // "Lock scale" toggles the setting and stores it.
    dialogs.answers = { ChordProgressionModel::lockScaleMenuId, ChordProgressionModel::lockScaleMenuId };
    progression.showGeneratorMenu (true, true);
    EXPECT_EQ (pluginModel.getStringVariable ("lockGeneratorScale", {}), "1");
    // The toggle reaches the settings file at once.
    EXPECT_TRUE (LoadSave::getSettingsFile().loadFileAsString().contains ("lockGeneratorScale=\"1\""));
    progression.showGeneratorMenu (true, true);
    EXPECT_EQ (pluginModel.getStringVariable ("lockGeneratorScale", {}), "0");

    // Copy, save, then 0 for a dismissed menu: one answer for each of the next three menus.
    dialogs.answers = { ChordProgressionModel::copyMenuId, ChordProgressionModel::saveMenuId, 0 };
    progression.showGeneratorMenu (true, true);
    EXPECT_EQ (decodeContainer (dialogs.clipboard.removeCharacters (" ")), progression.toCpsText());
    dialogs.questions.clear();
    progression.showGeneratorMenu (true, true);
    EXPECT_TRUE (dialogs.questions[0].startsWith ("Save chord progression..."));
    const auto before = progression.toCpsText();
    progression.showGeneratorMenu (true, true); // dismissed
    EXPECT_EQ (progression.toCpsText(), before);

    // A generator item runs that generator.
    const auto name = progression.getGeneratorNames()[0];
    MessageRecorder recorder (progression);
    // Item 1 is the first generator, since items count from 1.
    dialogs.answers = { 1 };
    progression.showGeneratorMenu (true, false);
    EXPECT_NE (progression.toCpsText(), before);
    EXPECT_GT (progression.getOriginalNotes().getNumEvents(), 0);
    // The generated progression starts at tick 0.
    EXPECT_EQ (describeChords (progression.getOriginalNotes())[0].upToFirstOccurrenceOf ("-", false, false), "0");
    EXPECT_EQ (progression.getGeneratorDefinitions().getRememberedName(), name);
    EXPECT_EQ (recorder.take(), juce::StringArray ({ "cpmChordProgressionUpdate", "cpmChordProgressionAvailable" }));
}

TEST_F (ChordProgressionFilesTest, GeneratorRunThatMakesNothingChangesNothing)
{
    auto& definitions = progression.getGeneratorDefinitions();
    // The definition repeats the bars-and-chords line with other values. Running it, like running
    // an unknown name, must leave state, remembered name and messages as they were.
    definitions.addDefinition ("tmp",
                               { "Name: broken", "Scale: Dorian", "Bars and Chords Amount: 2, 3", "Bass Notes: generated",
                                 "Bars and Chords Amount: 2, 2", "Chords from Bass Notes: standard3" },
                               true);
    progression.setExampleProgression();
    definitions.setRememberedName ("earlier");
    const auto before = state();

    MessageRecorder recorder (progression);
    for (const auto* name : { "broken", "missing" })
        progression.generateProgression (name);
    EXPECT_EQ (state(), before);
    EXPECT_EQ (definitions.getRememberedName(), "earlier");
    EXPECT_EQ (recorder.take(), juce::StringArray());
}

TEST_F (ChordProgressionFilesTest, LockedGeneratorKeepsTheScale)
{
    // With lockGeneratorScale at "1", every generator must keep the chosen scale while still being
    // remembered.
    pluginModel.setStringVariable ("lockGeneratorScale", "1");
    progression.setExampleProgression();
    generator.getScaleModel().setFromDisplayName ("D Dorian");
    for (const auto& name : progression.getGeneratorNames())
    {
        progression.generateProgression (name);
        EXPECT_EQ (generator.getScaleModel().getDisplayName(), "D Dorian") << name;
        EXPECT_EQ (progression.getGeneratorDefinitions().getRememberedName(), name);
    }
}

//==============================================================================
TEST_F (ChordProgressionFilesTest, RecentFileNameHoldsTimeScaleAndChordCount)
{
    // juce::Time counts months from zero, so the month argument 4 appears as 05 in the name; "##"
    // stands where hours and minutes meet.
    const juce::Time time (2024, 4, 3, 9, 7);
    progression.setExampleProgression();
    EXPECT_EQ (progression.recentFileName (time), "2024-05-03 09##07 C Major (4 chords).cps");

    // The expected name uses the singular "1 chord" for this text.
    progression.setFromCpsText ("data:N60,100:0|n60:384|;^data:N48,100:0|N64,100:0|n48:384|n64:384|;", false);
    generator.getScaleModel().setFromDisplayName ("F# Harmonic Minor");
    EXPECT_EQ (progression.recentFileName (time), "2024-05-03 09##07 F# Harmonic Minor (1 chord).cps");
}

TEST_F (ChordProgressionFilesTest, RecentFolderKeepsOneFilePerChangeAndTheNewestThirty)
{
    const auto folder = getLastChordProgressionsFolder();
    const auto subfolder = folder.getChildFile ("kept");
    subfolder.createDirectory();
    const auto nested = subfolder.getChildFile ("0000 oldest of all.cps");
    // A .cps file in a subfolder and a file without the .cps ending must both survive pruning.
    nested.replaceWithText ("nested");
    const auto other = folder.getChildFile ("0000 notes.txt");
    other.replaceWithText ("other");

    const juce::Time start (2024, 4, 3, 9, 7);
    progression.setExampleProgression();
    progression.saveToRecentFolder (start);
    // Saving unchanged text again adds no file, so only the first name is listed.
    progression.saveToRecentFolder (start + juce::RelativeTime::minutes (1)); // the same text
    EXPECT_EQ (progression.listRecentProgressionTexts(), juce::StringArray ("2024-05-03 09##07 C Major (4 chords).cps"));
    EXPECT_EQ (folder.getChildFile ("2024-05-03 09##07 C Major (4 chords).cps").loadFileAsString(), progression.toCpsText());

    // The scale is part of the text: a change of scale alone is a new recent file.
    for (int i = 1; i <= 30; ++i)
    {
        // Root i%12 and scale number i/12 give a new text each minute; i = 30 gives root 6 and
        // scale number 2, which the last name shows as F# Chromatic.
        generator.getScaleModel().setRootNote (i % 12);
        generator.getScaleModel().setScaleNumber (i / 12);
        progression.saveToRecentFolder (start + juce::RelativeTime::minutes (i));
    }

    const auto names = progression.listRecentProgressionTexts();
    // 31 files were saved in all; only the newest 30 stay, so the one stamped 09##07 is gone.
    ASSERT_EQ (names.size(), 30);
    EXPECT_EQ (names[0], "2024-05-03 09##08 C# Major (4 chords).cps"); // the first one is gone
    EXPECT_EQ (names[29], "2024-05-03 09##37 F# Chromatic (4 chords).cps");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.cps").size(), 30);
    // Pruning leaves both the nested .cps file and the .txt file alone.
    EXPECT_EQ (nested.loadFileAsString(), "nested");
    EXPECT_EQ (other.loadFileAsString(), "other");

    folder.deleteRecursively();
    // Saving while the recent folder is missing does not create it.
    progression.saveToRecentFolder();
    EXPECT_TRUE (progression.listRecentProgressionTexts().isEmpty());
    EXPECT_FALSE (folder.exists());
}
