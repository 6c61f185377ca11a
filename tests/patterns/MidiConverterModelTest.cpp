/*
 * Tests the MIDI converter model from loading to pattern text. Bytes built with the converterfiles
 * helpers are loaded through loadMidiData, or written to disk and loaded through loadMidiFile, and
 * the results are read back as notes, bar counts, ranges and pattern texts. The fixture owns
 * ScriptedDialogs, which collect warnings and clipboard text, and hands the model a callback that
 * returns them. buildPatternText only writes the notes of the group it is given, so most tests
 * load a file, move every note into group 0 and then ask for group 0's text. Expected texts are
 * built with steps; at the default 24 ticks a step, one 4/4 bar of 384 ticks is 16 steps.
 */
#include "patterns/MidiConverterModel.h"
#include "patterns/MidiConverterFileData.h"
#include "patterns/MidiConverterFiles.h"
#include "patterns/PatternModel.h"
#include "storage/ScriptedDialogs.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

using namespace converterfiles;

namespace
{
/** A pattern text of count steps, "-" but for the marked ones. */
juce::String steps (int count, std::initializer_list<std::pair<int, const char*>> marks)
{
    // Starts from count empty steps and then overwrites the marked indices, so steps (4, { { 0,
    // "0" } }) gives "0|-|-|-"; a later mark on the same index wins.
    juce::StringArray entries;
    for (int i = 0; i < count; ++i)
        entries.add ("-");
    for (const auto& [index, token] : marks)
        entries.set (index, token);
    return entries.joinIntoString ("|");
}

class MidiConverterModelTest : public ::testing::Test
{
protected:
    /** Loads the bytes and puts every note into group 0. */
    void loadAllInGroup (const juce::MemoryBlock& bytes)
    {
        // ASSERT_TRUE here only leaves this helper, not the calling test; on failure the streamed
        // text lists every warning the dialogs collected during the load.
        ASSERT_TRUE (model.loadMidiData (bytes, "test.mid")) << dialogs.warnings.joinIntoString ("\n");
        // Moving every note into group 0 is what makes it appear in buildPatternText (0), so the
        // tests don't depend on the group the load assigns.
        for (auto* note : model.getNotes())
            note->setGroupId (0);
    }

    // Wraps the notes in a single-track file of the given resolution, loads it into group 0 and
    // returns group 0's text; a failed load only stops loadAllInGroup, so the text is still built.
    juce::String textOf (std::vector<TestNote> list, int ticksPerQuarter = 96)
    {
        loadAllInGroup (bytesOf ({ notes (list) }, ticksPerQuarter));
        return model.buildPatternText (0);
    }

    // Declared before model, so it is built first and destroyed last; the model reaches it only
    // through the callback below, which returns this fixture's instance.
    ScriptedDialogs dialogs;
    MidiConverterModel model{ [this] { return &dialogs; } };
};
} // namespace

// At 480 ticks a quarter the model rescales to 96: 240 becomes 48 and 480 … 960 becomes 96 … 192,
// a factor of 96 / 480. The note listed second starts first and comes out first, so notes are
// ordered by start. The 192 ticks of notes round up to one whole 4/4 bar of 384 ticks, where the
// range also ends.
TEST_F (MidiConverterModelTest, ReadsNotesInTicksOfTheFilesResolution)
{
    ASSERT_TRUE (model.loadMidiData (bytesOf ({ notes ({ { 60, 480, 960, 1, 90 }, { 48, 0, 240, 1, 127 } }) }, 480), "a.mid"));
    ASSERT_EQ (model.getNotes().size(), 2);
    const auto& first = *model.getNotes()[0];
    EXPECT_EQ (first.getNoteNumber(), 48);
    EXPECT_EQ (first.getStartTick(), 0);
    EXPECT_EQ (first.getEndTick(), 48);
    const auto& second = *model.getNotes()[1];
    EXPECT_EQ (second.getStartTick(), 96);
    EXPECT_EQ (second.getLengthTicks(), 96);
    EXPECT_EQ (model.getMaxVelocity(), 127);
    EXPECT_EQ (model.getNumberOfBars(), 1);
    EXPECT_EQ (model.getLengthInTicks(), 384);
    EXPECT_EQ (model.getEndPositionInTicks(), 384);
    EXPECT_EQ (model.getLowestNote(), 48);
    EXPECT_EQ (model.getHighestNote(), 60);
    EXPECT_EQ (model.getFileName(), "a.mid");
}

TEST_F (MidiConverterModelTest, BarsFollowTheMetreAndCountTheNotesOfEveryTrack)
{
    struct Case
    {
        int numerator, power, barLength;
    };
    // Bar length at 96 ticks a quarter is numerator × 384 / denominator: 4/4 gives 384, 3/4 288,
    // 6/8 6 × 48 = 288 and 7/8 7 × 48 = 336. The longest note ends one tick into the third bar, so
    // every case counts three bars. The same model is loaded again for each case.
    for (const auto& c : { Case{ 4, 2, 384 }, Case{ 3, 2, 288 }, Case{ 6, 3, 288 }, Case{ 7, 3, 336 } })
    {
        // Labels failures with the metre, the denominator rebuilt as 2 to the power.
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (1 << c.power));
        juce::MidiMessageSequence tempo;
        // The metre sits in a track of its own with no notes.
        tempo.addEvent (metre (c.numerator, c.power));
        // The notes are in the second track; a later track's note makes the file longer.
        ASSERT_TRUE (model.loadMidiData (
            bytesOf ({ tempo, notes ({ { 60, 0, 96 } }), notes ({ { 40, 0, 2 * c.barLength + 1 } }) }), "m.mid"));
        EXPECT_EQ (model.getTimeSigNumerator(), c.numerator);
        EXPECT_EQ (model.getTimeSigDenominator(), 1 << c.power);
        // Only note 60 is listed; the third track's note 40 is not, although its end still sets
        // the file's length.
        ASSERT_EQ (model.getNotes().size(), 1);
        EXPECT_EQ (model.getNotes()[0]->getNoteNumber(), 60);
        EXPECT_EQ (model.getNumberOfBars(), 3);
        EXPECT_EQ (model.getLengthInTicks(), 3 * c.barLength);
    }
}

TEST_F (MidiConverterModelTest, AMetreWithoutABarLengthIsReadAsFourFour)
{
    // Numerator 0, and a denominator of 2^16 whose bar is shorter than a tick.
    for (const auto& [numerator, power] : { std::pair (0, 2), std::pair (1, 16), std::pair (255, 255) })
    {
        // A note of 1000 ticks spans 1000 / 384 ≈ 2.6 bars, rounded up to three 4/4 bars, 1152
        // ticks.
        juce::MidiMessageSequence track = notes ({ { 60, 0, 1000 } });
        // The metre is added at tick 0 to the same track as the note.
        track.addEvent (metre (numerator, power));
        ASSERT_TRUE (model.loadMidiData (bytesOf ({ track }), "m.mid"));
        EXPECT_EQ (model.getTimeSigNumerator(), 4);
        EXPECT_EQ (model.getTimeSigDenominator(), 4);
        EXPECT_EQ (model.getNumberOfBars(), 3);
        EXPECT_EQ (model.getLengthInTicks(), 3 * 384);
    }
}

TEST_F (MidiConverterModelTest, AFailedLoadShowsOneErrorAndKeepsThePreviousFile)
{
    // A good file is loaded first, so each failing load below can be checked against it: file name
    // and text must stay those of test.mid.
    loadAllInGroup (fourQuarterNotes());
    const auto before = model.buildPatternText (0);

    // A copy of the good file changed at offset 12, the first byte of the header's division field
    // after the MThd tag, its length, the format and the track count; under the standard MIDI file
    // format a set top bit there selects SMPTE timing.
    juce::MemoryBlock smpte (fourQuarterNotes());
    static_cast<juce::uint8*> (smpte.getData())[12] = 0xe7; // frames per second instead of ticks a quarter
    // A bare header, format 1, claiming zero tracks at 96 ticks a quarter, with no track chunk
    // after it.
    const juce::uint8 noTracks[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 96 };
    // Only a sustain controller, so the file parses but holds no notes.
    juce::MidiMessageSequence controllersOnly;
    controllersOnly.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    // A note-on with no note-off, used after the loop.
    juce::MidiMessageSequence unpaired;
    unpaired.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    juce::MemoryBlock tooLarge (fourQuarterNotes());
    // The good file padded to one byte over maxFileBytes; true zero-fills the new bytes. The
    // expected error is about size although the file starts as valid MIDI.
    tooLarge.setSize ((size_t)MidiConverterFileData::maxFileBytes + 1, true);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String error;
    };
    const Case cases[] = {
        { "garbage", juce::MemoryBlock ("not a MIDI file", 15), "Couldn't load MIDI file!" },
        { "time code", smpte, "The MIDI file works with a time format that couldn't get recognized." },
        { "no tracks", juce::MemoryBlock (noTracks, sizeof (noTracks)), "The MIDI file doesn't contain any tracks." },
        { "no notes", bytesOf ({ controllersOnly }), "The MIDI file doesn't contain any notes." },
        { "too large", tooLarge, "The MIDI file is too large to be converted." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs.warnings.clear();
        // Each case goes through a real file, bad.mid, overwritten per case, so loadMidiFile reads
        // it from disk.
        EXPECT_FALSE (model.loadMidiFile (write ("bad.mid", c.bytes).getFullPathName()));
        // Exactly one warning: the error text with "Error: " in front.
        EXPECT_EQ (dialogs.warnings, juce::StringArray ("Error: " + c.error));
        EXPECT_EQ (model.getFileName(), "test.mid");
        EXPECT_EQ (model.buildPatternText (0), before);
    }

    // A path that doesn't exist and a path that is a folder both give the same not-available
    // error, quoting the full path.
    for (const auto& path : { TestHome::folder().getChildFile ("missing.mid"), TestHome::folder() })
    {
        dialogs.warnings.clear();
        EXPECT_FALSE (model.loadMidiFile (path.getFullPathName()));
        EXPECT_EQ (dialogs.warnings, juce::StringArray ("Error: File not available: " + path.getFullPathName()));
    }

    // A note-on that is never let go is no note: the file loads with nothing to convert.
    dialogs.warnings.clear();
    EXPECT_TRUE (model.loadMidiData (bytesOf ({ unpaired }), "u.mid"));
    EXPECT_TRUE (dialogs.warnings.isEmpty());
    EXPECT_TRUE (model.getNotes().isEmpty());
    // An empty group still yields one bar: 16 steps with the stop at step 0 only.
    EXPECT_EQ (model.buildPatternText (0), steps (16, { { 0, "#" } }));
}

TEST_F (MidiConverterModelTest, HugeFilesAreRefusedOrCutWithoutHanging)
{
    std::vector<TestNote> many;
    // maxNotes + 1 one-tick notes, one over the limit, so the whole load is refused with the
    // too-many-notes error.
    for (int i = 0; i <= MidiConverterFileData::maxNotes; ++i)
        many.push_back ({ 60, i, i + 1 });
    EXPECT_FALSE (model.loadMidiData (bytesOf ({ notes (many) }), "many.mid"));
    EXPECT_EQ (dialogs.warnings, juce::StringArray ("Error: The MIDI file holds too many notes to be converted."));

    // Notes far past the last bar the converter counts are left out; one running past it ends there.
    const int far = MidiConverterFileData::maxTick;
    // Note 60 is kept, note 62 ends at far instead of far × 4, and note 64, starting at far × 2,
    // is dropped: two notes remain and the length ends at far.
    ASSERT_TRUE (
        model.loadMidiData (bytesOf ({ notes ({ { 60, 0, 96 }, { 62, 96, far * 4 }, { 64, far * 2, far * 3 } }) }), "far.mid"));
    ASSERT_EQ (model.getNotes().size(), 2);
    EXPECT_EQ (model.getNotes()[1]->getEndTick(), far);
    EXPECT_EQ (model.getLengthInTicks(), far);
}

TEST_F (MidiConverterModelTest, NotesLandOnTheNearestStep)
{
    // Token at the start step, "-" while the note sounds, "#" where it ends.
    EXPECT_EQ (textOf ({ { 60, 0, 96 } }), steps (16, { { 0, "0" }, { 4, "#" } }));
    // Tick 10 is nearer step 0, yet a note's end is held at least one step after its start, here
    // step 1.
    EXPECT_EQ (textOf ({ { 60, 0, 10 } }), steps (16, { { 0, "0" }, { 1, "#" } }));
    // Tick 12 is exactly half a step and rounds down to step 0; tick 30 is 1.25 steps, so the end
    // is step 1.
    EXPECT_EQ (textOf ({ { 60, 12, 30 } }), steps (16, { { 0, "0" }, { 1, "#" } }));
    // Tick 13 rounds up to step 1, so step 0 holds no note and gets the file's opening stop; the
    // end at 30 would also be step 1 and is pushed to step 2.
    EXPECT_EQ (textOf ({ { 60, 13, 30 } }), steps (16, { { 0, "#" }, { 1, "0" }, { 2, "#" } }));
    // Of two notes on one step the later one in the file fills it.
    loadAllInGroup (bytesOf ({ notes ({ { 60, 0, 48 }, { 64, 0, 24 } }) }));
    // Both notes start at tick 0, so index 1 is note 64, the later one in the file; trigger 3
    // tells the two apart in the text. The stops at steps 1 and 2 are the ends of the 24- and
    // 48-tick notes.
    model.getNotes()[1]->setTriggerValue (3);
    EXPECT_EQ (model.buildPatternText (0), steps (16, { { 0, "3" }, { 1, "#" }, { 2, "#" } }));
}

TEST_F (MidiConverterModelTest, OneBarOfQuarterNotesGivesFourStepsEach)
{
    // Each 96-tick quarter spans four steps and ends where the next note starts, so the next
    // note's token takes that step and no stop is written.
    loadAllInGroup (fourQuarterNotes());
    EXPECT_EQ (model.buildPatternText (0), "0|-|-|-|0|-|-|-|0|-|-|-|0|-|-|-");
    // Group 1 holds no notes; its text is still a full bar with the opening stop.
    EXPECT_EQ (model.buildPatternText (1), steps (16, { { 0, "#" } }));
}

TEST_F (MidiConverterModelTest, StepTokensCarryTheNoteSettings)
{
    MidiConverterNoteModel note (60, 64, 0, 96);
    note.setTriggerValue (2);
    note.setOctave (1);
    note.setStrum (-3);
    // Order is trigger, octave, strum, velocity: octave 1 is B, strum S(-3), and velocity 64
    // against the maximum 127, about 0.504, prints as V(50).
    EXPECT_EQ (note.toStepText (true, 127), "2BS(-3)V(50)");
    // With false as first argument no velocity is written.
    EXPECT_EQ (note.toStepText (false, 127), "2BS(-3)");
    // Against a maximum of 64 the note is at full velocity, which is left out of the token.
    EXPECT_EQ (note.toStepText (true, 64), "2BS(-3)");
    note.setResumePlayingNotes (true);
    note.setAddExtraNotes (3);
    // Resume and extra-note settings follow in braces, r(100) and then a(100,3) carrying the count
    // 3.
    EXPECT_EQ (note.toStepText (true, 127), "2BS(-3)V(50){r(100)a(100,3)}");
    note.setOctave (-2);
    // An octave other than 1 is written with its value, B(-2); a maximum velocity of 0 drops the
    // velocity.
    EXPECT_EQ (note.toStepText (true, 0), "2B(-2)S(-3){r(100)a(100,3)}");

    // The step reader takes the tokens back.
    PatternModel pattern ("0", nullptr);
    // A second step is appended to make a full pattern; reading the token back gives strum -3 and
    // octave shift -2.
    pattern.setFromText (note.toStepText (true, 127) + "|-");
    EXPECT_EQ (pattern.getStep (0)->getStrum(), -3);
    EXPECT_EQ (pattern.getStep (0)->getOctaveShift(), -2);
}

TEST_F (MidiConverterModelTest, TheRangeSnapsToStepsAndStaysInsideTheFile)
{
    loadAllInGroup (bytesOf ({ notes ({ { 60, 0, 96 }, { 62, 100, 200 }, { 64, 1500, 1536 } }) }));
    // The notes reach tick 1536, exactly four bars, so that is the file's length.
    ASSERT_EQ (model.getLengthInTicks(), 1536);
    model.setEndPositionInTicks (700);
    // 700 comes back as 744, a whole number of 24-tick steps.
    EXPECT_EQ (model.getEndPositionInTicks(), 744);
    model.setStartPositionInTicks (35);
    // 35 is 1.46 steps and snaps to step 1, tick 24.
    EXPECT_EQ (model.getStartPositionInTicks(), 24);
    model.setStartPositionInTicks (5000);
    // A start beyond the end is held 96 ticks below the end, at 648.
    EXPECT_EQ (model.getStartPositionInTicks(), 744 - 96);
    model.setEndPositionInTicks (-100);
    // A negative end is refused and the previous end stays.
    EXPECT_EQ (model.getEndPositionInTicks(), 744);
    model.setEndPositionInTicks (1 << 30);
    // An end beyond the file is cut to its length.
    EXPECT_EQ (model.getEndPositionInTicks(), 1536);

    // Only step 0 of the whole file becomes a stop: a range that starts later starts empty.
    model.setStartPositionInTicks (72);
    // From tick 72 the note at 100 lies 28 ticks in, 1.17 steps, so it lands on step 1 and step 0
    // stays empty.
    EXPECT_EQ (model.buildPatternText (0).substring (0, 8), "-|0|-|-|");
    // A half step rounds down: tick 12 is step 0, tick 13 step 1.
    EXPECT_EQ (model.tickToStep (12), 0);
    EXPECT_EQ (model.tickToStep (13), 1);

    // A longer step re-snaps the range; a step below one tick is refused.
    model.setTicksPerStep (48);
    // The start and end are moved to multiples of 48 at once.
    EXPECT_EQ (model.getTicksPerStep(), 48);
    EXPECT_EQ (model.getStartPositionInTicks() % 48, 0);
    EXPECT_EQ (model.getEndPositionInTicks() % 48, 0);
    // Zero and negative lengths are ignored and 48 stays.
    for (const int bad : { 0, -24 })
    {
        model.setTicksPerStep (bad);
        EXPECT_EQ (model.getTicksPerStep(), 48);
    }
}

TEST_F (MidiConverterModelTest, BeforeAFileTheRangeIsEmptyAndNothingIsWritten)
{
    // With no file loaded the step length can still change, and the range stays at 0.
    model.setTicksPerStep (12);
    model.setTicksPerStep (24);
    EXPECT_EQ (model.getStartPositionInTicks(), 0);
    // No file gives an empty text, not a bar of steps.
    EXPECT_EQ (model.buildPatternText (0), "");

    PatternModel pattern ("0|-|-|-", nullptr);
    model.setTargetPattern (&pattern);
    // Writing the empty result leaves the target's text as it was.
    model.writeToTargetPattern();
    EXPECT_EQ (pattern.toTextWhole(), "0|-|-|-");
}

TEST_F (MidiConverterModelTest, NotesPastTheStepLimitAreLeftOut)
{
    // Bar 1 and bar 40 of a long file: the range holds at most 512 steps (32 bars).
    loadAllInGroup (bytesOf ({ notes ({ { 60, 0, 96 }, { 60, 39 * 384, 39 * 384 + 96 } }) }));
    // 512 steps of 24 ticks are 12288 ticks, 32 bars, so the range ends well before the note at
    // bar 40, tick 14976.
    EXPECT_EQ (model.getEndPositionInTicks(), 512 * 24);
    const auto text = model.buildPatternText (0);
    // Exactly 512 tokens, and only the note token of bar 1.
    EXPECT_EQ (juce::StringArray::fromTokens (text, "|", {}).size(), 512);
    EXPECT_EQ (text.retainCharacters ("0"), "0");

    // A range over the later note, then one past every note.
    model.setStartPositionInTicks (35 * 384);
    // The start just set was clamped, since the end still sat at 12288; once the end is pushed to
    // the file's length, the same start is taken as given.
    model.setEndPositionInTicks (1 << 30);
    model.setStartPositionInTicks (35 * 384);
    EXPECT_EQ (model.getStartPositionInTicks(), 35 * 384);
    // From bar 36 the note at bar 40 is 64 steps in, inside the 512-step limit.
    EXPECT_EQ (model.buildPatternText (0).retainCharacters ("0"), "0");
    model.setStartPositionInTicks (39 * 384 + 24);
    // Starting 24 ticks after the last note's start leaves that note out whole: neither its token
    // nor its stop appears, and no opening stop either.
    EXPECT_EQ (model.buildPatternText (0).retainCharacters ("0#"), "");
}

TEST_F (MidiConverterModelTest, TheSustainPedalLengthensAndResumesNotes)
{
    // The pedal goes down at tick 100 and up at 384; the notes start at steps 4, 8 and 17 (ticks
    // 96, 200, 400) and, unsustained, each stops one step later. The file ends at 420, so the text
    // covers two bars, 32 steps.
    const auto file = bytesOf (
        { merged ({ sustain ({ { 100, 127 }, { 384, 0 } }), notes ({ { 60, 96, 120 }, { 62, 200, 220 }, { 64, 400, 420 } }) }) });
    loadAllInGroup (file);
    const auto plain = model.buildPatternText (0);
    EXPECT_EQ (plain, steps (32, { { 0, "#" }, { 4, "0" }, { 5, "#" }, { 8, "0" }, { 9, "#" }, { 17, "0" }, { 18, "#" } }));

    // With sustain handling on, notes sounding while the pedal is down are held to its release at
    // 384, step 16.
    model.toggleSustainHandling();
    // 96 … 120 ends at 384 without resuming; 200 … 220 resumes and ends at 384 too (written
    // later, over the first one's end); 400 … 420 keeps its length.
    EXPECT_EQ (model.buildPatternText (0),
               steps (32, { { 0, "#" }, { 4, "0" }, { 8, "0{r(100)}" }, { 16, "#" }, { 17, "0" }, { 18, "#" } }));
    // A second toggle turns the handling off and gives back the unsustained text.
    model.toggleSustainHandling();
    EXPECT_EQ (model.buildPatternText (0), plain);
}

TEST_F (MidiConverterModelTest, APedalHeldAtTheEndIsLetGoAtTheLastEvent)
{
    // The pedal goes down at 10 and changes to 100 at tick 100 but is never released; the note
    // lasts to 500.
    loadAllInGroup (bytesOf ({ merged ({ sustain ({ { 10, 127 }, { 100, 100 } }), notes ({ { 60, 0, 500 } }) }) }));
    const auto& events = model.getCcEvents();
    // Besides the file's two events, a release with value 0 is added at tick 500, the end of the
    // last note.
    ASSERT_EQ (events.size(), 3);
    EXPECT_EQ (events[2]->getController(), 64);
    EXPECT_EQ (events[2]->getValue(), 0);
    EXPECT_EQ (events[2]->getPositionTicks(), 500);
    // Controller 64 is the only controller in use.
    EXPECT_EQ (model.getUsedControllers(), juce::Array<int> (64));

    // Here the events move 12 ticks earlier, 100 to 88, and the one at 10 stops at 0 instead of
    // going negative.
    model.moveSustainCCsToTheLeft();
    EXPECT_EQ (events[0]->getPositionTicks(), 0);
    EXPECT_EQ (events[1]->getPositionTicks(), 88);
}

TEST_F (MidiConverterModelTest, SelectAllAndResetSendOneMessageForTheModel)
{
    // All four notes start in group 0; notes 0 and 1 are moved out so selecting all has two notes
    // to change.
    loadAllInGroup (fourQuarterNotes());
    model.getNotes()[0]->setGroupId (-1);
    model.getNotes()[1]->setGroupId (2);
    MessageRecorder recorder (model);
    // Clears what was recorded so far, so the next take holds only selectAllNotes' messages.
    recorder.take();

    model.selectAllNotes();
    auto messages = recorder.take();
    // The model's own message comes first, followed by one group-change message from each of the
    // two notes that moved.
    EXPECT_EQ (messages.indexOf ("mcmSelectAllNotes"), 0);
    EXPECT_EQ (messages.size(), 3); // two notes changed group

    model.getNotes()[3]->setTriggerValue (4);
    model.getNotes()[3]->setGroupId (-1);
    recorder.take();
    // Reset moves every note to group -1 and trigger 0: notes 0 to 2 change group while note 3 is
    // already in -1, so three group changes, and each of the four notes sends a reset.
    model.resetNotes();
    messages = recorder.take();
    int groupChanges = 0, resets = 0;
    for (const auto& m : messages)
    {
        groupChanges += m == "mcnmSetGroupId" ? 1 : 0;
        resets += m == "mcnmReset" ? 1 : 0;
    }
    EXPECT_EQ (groupChanges, 3);
    EXPECT_EQ (resets, 4);
    for (const auto* note : model.getNotes())
    {
        EXPECT_EQ (note->getGroupId(), -1);
        EXPECT_EQ (note->getTriggerValue(), 0);
    }

    model.setCurrentGroupId (0);
    // Changing the current group sends no message.
    EXPECT_TRUE (recorder.take().isEmpty());
}

TEST_F (MidiConverterModelTest, TheTargetGetsItsTextBackAndAGoneTargetIsLeftAlone)
{
    loadAllInGroup (fourQuarterNotes());
    auto pattern = std::make_unique<PatternModel> ("1|-|2|#", nullptr);
    // The target's text at this moment is stored, to be put back by restoreTargetPattern.
    model.setTargetPattern (pattern.get());
    EXPECT_EQ (model.getTargetPatternSavedText(), "1|-|2|#");
    model.writeToTargetPattern();
    EXPECT_EQ (pattern->toTextWhole(), "0|-|-|-|0|-|-|-|0|-|-|-|0|-|-|-");
    model.restoreTargetPattern();
    EXPECT_EQ (pattern->toTextWhole(), "1|-|2|#");

    // With true the converted text goes to the clipboard through the dialogs.
    model.applyToTargetPattern (true);
    EXPECT_EQ (dialogs.clipboard, "0|-|-|-|0|-|-|-|0|-|-|-|0|-|-|-");

    // The model notices the pattern's deletion; the test then only requires that writing and
    // restoring return without touching it.
    pattern.reset();
    EXPECT_FALSE (model.hasTargetPattern());
    model.writeToTargetPattern();
    model.restoreTargetPattern();

    // Clearing the target also forgets the saved text.
    model.clearTargetPattern();
    EXPECT_EQ (model.getTargetPatternSavedText(), "");
}

TEST_F (MidiConverterModelTest, NoteSettingsAreCopiedAndPasted)
{
    loadAllInGroup (fourQuarterNotes());
    auto& from = *model.getNotes()[0];
    auto& to = *model.getNotes()[1];
    from.setTriggerValue (5);
    from.setStrum (4);
    from.setAddExtraNotes (41);
    model.copySelectedNoteSettings (from);
    to.setGroupId (3);
    // Pasting carries trigger, strum and extra notes and also the group, so note 1 goes from 3
    // back to the source's 0, while its start stays at 96.
    model.pasteNoteSettings (to);
    EXPECT_EQ (to.getTriggerValue(), 5);
    EXPECT_EQ (to.getStrum(), 4);
    EXPECT_EQ (to.getAddExtraNotes(), 41);
    EXPECT_EQ (to.getGroupId(), 0);
    EXPECT_EQ (to.getStartTick(), 96);
}
