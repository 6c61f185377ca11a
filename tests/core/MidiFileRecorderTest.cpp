/*
 * Tests MidiFileRecorder, which turns note-ons and note-offs given at tick positions into a MIDI
 * file of 96 ticks per quarter note. recordTake is the usual way in: reset, startRecording,
 * setPosition for each tick with that tick's notes, then addEndMarkers and finalise. After that,
 * getMidiFile, getSharedMidiFile and the export calls read the finished take. The fixture gives
 * each test a fresh folder for exported files and removes it afterwards.
 */
#include "core/MidiFileRecorder.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A single note of a take, with its start and end in ticks.
struct TakeNote
{
    int channel;
    int note;
    int start;
    int end;
};

/** Records the notes tick by tick as the page engine does (time stamps 0), in the metre of the
    transport when one is given, then finalises with the end markers at endTick. */
void recordTake (MidiFileRecorder& recorder, const std::vector<TakeNote>& notes, int endTick, bool align = true,
                 const TransportPosition* transport = nullptr)
{
    // Resetting first makes every call record a fresh take on a reused recorder.
    recorder.reset();
    recorder.startRecording (align, transport);
    // The loop includes endTick, so a note ending exactly there is still recorded.
    for (int tick = 0; tick <= endTick; ++tick)
    {
        recorder.setPosition (tick, transport);
        for (const auto& n : notes)
        {
            // The note-off is sent before the note-on of the same tick, so a key that ends and
            // starts again at one tick is closed before it restarts.
            if (n.end == tick)
                recorder.recordNoteOff (n.channel, n.note, 0.0);
            if (n.start == tick)
                recorder.recordNoteOn (n.channel, n.note, 100, 0.0);
        }
    }
    // With endTick one below a take's length (as passed in the metre test), the tracks end at that
    // length.
    recorder.addEndMarkers (endTick);
    recorder.finalise();
}

// Only note-ons that have a matching note-off are listed, as (start, end) pairs, so unmatched
// note-ons never show up in the counts.
std::vector<std::pair<double, double>> notesOf (const juce::MidiMessageSequence& track)
{
    std::vector<std::pair<double, double>> result;
    for (const auto* holder : track)
        if (holder->message.isNoteOn() && holder->noteOffObject != nullptr)
            result.emplace_back (holder->message.getTimeStamp(), holder->noteOffObject->message.getTimeStamp());
    return result;
}

// Returns the text of the first track-name event, or an empty string when there is none.
juce::String trackName (const juce::MidiMessageSequence& track)
{
    for (const auto* holder : track)
        if (holder->message.isTrackNameEvent())
            return holder->message.getTextFromTextMetaEvent();
    return {};
}

class MidiFileRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile gives each test a folder of its own, which TearDown deletes
        // along with any exported files.
        folder = TestHome::folder().getNonexistentChildFile ("takes", "");
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

TEST_F (MidiFileRecorderTest, ChannelsBecomeTracks)
{
    MidiFileRecorder recorder;
    recorder.setExportName ("Bass/Line\\A");
    // Slashes and backslashes become spaces: "Bass/Line\\A" turns into "Bass Line A".
    EXPECT_EQ (recorder.getExportName(), "Bass Line A");

    // Both notes are on channel 1, giving a single track named after the export name.
    recordTake (recorder, { { 1, 60, 0, 48 }, { 1, 64, 96, 144 } }, 384);
    auto file = recorder.getMidiFile();
    ASSERT_EQ (file.getNumTracks(), 1);
    EXPECT_EQ (file.getTimeFormat(), 96);
    EXPECT_EQ (trackName (*file.getTrack (0)), "Bass Line A");
    EXPECT_EQ (notesOf (*file.getTrack (0)).size(), 2u);

    // With two channels each becomes a track named "Ch. n", ordered by channel: channel 1 comes
    // first even though channel 3's note starts earlier.
    recordTake (recorder, { { 3, 60, 0, 48 }, { 1, 64, 96, 144 } }, 384);
    file = recorder.getMidiFile();
    ASSERT_EQ (file.getNumTracks(), 2);
    EXPECT_EQ (trackName (*file.getTrack (0)), "Ch. 1");
    EXPECT_EQ (trackName (*file.getTrack (1)), "Ch. 3");
    EXPECT_EQ (notesOf (*file.getTrack (0)), (std::vector<std::pair<double, double>>{ { 96.0, 144.0 } }));
    EXPECT_EQ (notesOf (*file.getTrack (1)), (std::vector<std::pair<double, double>>{ { 0.0, 48.0 } }));

    // An empty take (without end markers) is one track holding only its name.
    recorder.reset();
    // No position, notes or end markers are given before finalise.
    recorder.startRecording (true);
    recorder.finalise();
    file = recorder.getMidiFile();
    ASSERT_EQ (file.getNumTracks(), 1);
    EXPECT_EQ (file.getTrack (0)->getNumEvents(), 1);
    EXPECT_EQ (trackName (*file.getTrack (0)), "Bass Line A");
}

TEST_F (MidiFileRecorderTest, ASharedTakeStaysAsItWasWhileTheRecorderGoesOn)
{
    MidiFileRecorder recorder;
    EXPECT_EQ (recorder.getSharedMidiFile(), nullptr) << "no take is finished yet";

    recordTake (recorder, { { 1, 60, 0, 48 } }, 384);
    // A finished take stays valid through the next take and a reset: first still holds its single
    // note after the second take replaced it.
    const auto first = recorder.getSharedMidiFile();
    ASSERT_NE (first, nullptr);
    recordTake (recorder, { { 1, 64, 96, 144 }, { 1, 67, 192, 240 } }, 384);
    const auto second = recorder.getSharedMidiFile();
    recorder.reset();

    ASSERT_EQ (first->getNumTracks(), 1);
    EXPECT_EQ (notesOf (*first->getTrack (0)), (std::vector<std::pair<double, double>>{ { 0.0, 48.0 } }));
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (notesOf (*second->getTrack (0)), (std::vector<std::pair<double, double>>{ { 96.0, 144.0 }, { 192.0, 240.0 } }));
    EXPECT_EQ (recorder.getSharedMidiFile(), nullptr) << "a reset lets go of the take";
}

TEST_F (MidiFileRecorderTest, NoteEndsAreCleanedUp)
{
    struct Case
    {
        int start, end;
        double expectedEnd; // -1: removed
    };
    // The cases show notes shorter than 3 ticks being dropped (10–12), and ends one tick past a
    // multiple of 24 being pulled back onto it (25 → 24, 49 → 48, 121 → 120). Other ends stay as
    // they are (26, 23, 123).
    const std::vector<Case> cases{ { 10, 12, -1 }, { 10, 13, 13 }, { 0, 25, 24 },     { 0, 49, 48 },    { 0, 26, 26 },
                                   { 0, 23, 23 },  { 20, 25, 24 }, { 100, 121, 120 }, { 100, 123, 123 } };
    for (const auto& c : cases)
    {
        MidiFileRecorder recorder;
        recordTake (recorder, { { 1, 60, c.start, c.end } }, 384);
        const auto notes = notesOf (*recorder.getMidiFile().getTrack (0));
        if (c.expectedEnd < 0)
        {
            EXPECT_TRUE (notes.empty()) << c.start << "-" << c.end;
        }
        else
        {
            ASSERT_EQ (notes.size(), 1u) << c.start << "-" << c.end;
            EXPECT_EQ (notes[0].second, c.expectedEnd) << c.start << "-" << c.end;
        }
    }
}

TEST_F (MidiFileRecorderTest, TakeEndingJustAfterABarIsCutBackToIt)
{
    struct Case
    {
        int endTick;
        bool align;
        std::vector<std::pair<double, double>> expected;
    };
    // At 96 ticks per quarter, a 4/4 bar is 384 ticks. Ending at 479, 95 ticks past that bar, the
    // take is cut back: the note of 300–420 ends at 383 and the note starting at 400 is gone.
    // Ending at 480, or with alignment off, nothing is cut.
    const std::vector<Case> cases{
        { 479, true, { { 300.0, 383.0 } } },
        { 480, true, { { 300.0, 420.0 }, { 400.0, 440.0 } } },
        { 479, false, { { 300.0, 420.0 }, { 400.0, 440.0 } } },
    };
    for (const auto& c : cases)
    {
        MidiFileRecorder recorder;
        recordTake (recorder, { { 1, 60, 300, 420 }, { 1, 62, 400, 440 } }, c.endTick, c.align);
        EXPECT_EQ (notesOf (*recorder.getMidiFile().getTrack (0)), c.expected) << c.endTick << " align " << c.align;
    }

    // A take ending at 300 is shorter than a bar and stays.
    MidiFileRecorder recorder;
    // 300 ticks is less than one 384-tick bar, so there is no bar to cut back to.
    recordTake (recorder, { { 1, 60, 100, 299 } }, 300);
    EXPECT_EQ (notesOf (*recorder.getMidiFile().getTrack (0)), (std::vector<std::pair<double, double>>{ { 100.0, 299.0 } }));

    // In 3/4 the bar is 288 ticks: a take ending at 300 loses what starts after it.
    TransportPosition threeFour;
    // Only the numerator is set, which gives a bar of 3 × 96 = 288 ticks. The note held from 200
    // ends at 287, and the one starting at 290 is dropped.
    threeFour.timeSigNumerator = 3;
    recorder.reset();
    recorder.startRecording (true, &threeFour);
    EXPECT_EQ (recorder.getTimeSigNumerator(), 3);
    recorder.setPosition (200);
    recorder.recordNoteOn (1, 60, 100, 0.0);
    recorder.setPosition (290);
    recorder.recordNoteOn (1, 62, 100, 0.0);
    recorder.setPosition (300);
    recorder.finalise();
    EXPECT_EQ (notesOf (*recorder.getMidiFile().getTrack (0)), (std::vector<std::pair<double, double>>{ { 200.0, 287.0 } }));
}

TEST_F (MidiFileRecorderTest, ATakeLastsItsWholeBarsInTheCallersMetreAndSaysSo)
{
    struct Case
    {
        int numerator, denominator;
        int length;        // ticks of the whole take: the end markers take its last two
        TakeNote lastBeat; // a note in the take's last beat
        bool carriesMetre;
    };
    // Every length is a whole number of bars: 4/4 is 4 × 384, 3/4 is 3 × 288, 6/8 is 3 × 288 (six
    // 48-tick eighths), 5/4 is 1 × 480, 7/8 is 2 × 336, 1/4 is 4 × 96, and 3/16 is 3 × 72. Only
    // 4/4 writes no time signature.
    const Case cases[] = {
        { 4, 4, 1536, { 1, 60, 1440, 1530 }, false }, { 3, 4, 864, { 1, 60, 768, 860 }, true },
        { 6, 8, 864, { 1, 60, 768, 860 }, true },     { 5, 4, 480, { 1, 60, 384, 470 }, true },
        { 7, 8, 672, { 1, 60, 624, 660 }, true },     { 1, 4, 384, { 1, 60, 290, 380 }, true },
        { 3, 16, 216, { 1, 60, 150, 210 }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator));
        TransportPosition metre;
        metre.timeSigNumerator = c.numerator;
        metre.timeSigDenominator = c.denominator;
        MidiFileRecorder recorder;
        // Two channels: every track ends with the take.
        recordTake (recorder, { { 1, 48, 0, 90 }, c.lastBeat, { 2, 72, 10, 50 } }, c.length - 1, true, &metre);

        const auto file = recorder.getMidiFile();
        ASSERT_EQ (file.getNumTracks(), 2);
        // The note in the last beat keeps its end (for example 1440–1530 in 4/4), so a take ending
        // on its bar line is not cut back.
        EXPECT_EQ (notesOf (*file.getTrack (0)).back(),
                   std::make_pair ((double)c.lastBeat.start, (double)c.lastBeat.end)); // nothing was cut
        for (int t = 0; t < file.getNumTracks(); ++t)
        {
            const auto& track = *file.getTrack (t);
            ASSERT_TRUE (track.getEventPointer (track.getNumEvents() - 1)->message.isEndOfTrackMetaEvent());
            EXPECT_EQ (track.getEndTime(), (double)c.length);
        }

        // A reader of the written file finds the same end and, unless it is 4/4, the metre.
        juce::MemoryOutputStream out;
        // Type-1 file format, so each channel's track is written as its own track.
        ASSERT_TRUE (file.writeTo (out, 1));
        juce::MemoryInputStream in (out.getMemoryBlock(), true);
        juce::MidiFile read;
        ASSERT_TRUE (read.readFrom (in));
        EXPECT_EQ (read.getLastTimestamp(), (double)c.length);
        juce::MidiMessageSequence signatures;
        read.findAllTimeSigEvents (signatures);
        ASSERT_EQ (signatures.getNumEvents(), c.carriesMetre ? 1 : 0);
        if (c.carriesMetre)
        {
            int numerator = 0, denominator = 0;
            signatures.getEventPointer (0)->message.getTimeSignatureInfo (numerator, denominator);
            // Comparing numerator × 100 + denominator checks both numbers at once, for example 6/8
            // gives 608.
            EXPECT_EQ (numerator * 100 + denominator, c.numerator * 100 + c.denominator);
            EXPECT_EQ (signatures.getEventTime (0), 0.0);
        }
    }
}

TEST_F (MidiFileRecorderTest, HeldNotesEndWithTheTakeAndLoopsCountOn)
{
    MidiFileRecorder recorder;
    recorder.startRecording (false);
    recorder.setPosition (100);
    recorder.recordNoteOn (2, 50, 90, 0.0);
    recorder.setPosition (200);
    recorder.finalise();
    // The note-on at 100 has no note-off, so it ends at 200, where finalise is called.
    EXPECT_EQ (notesOf (*recorder.getMidiFile().getTrack (0)), (std::vector<std::pair<double, double>>{ { 100.0, 200.0 } }));

    struct Case
    {
        int from;
        juce::int64 offset;
    };
    // The expected offsets are the position jumped back from, rounded to the nearest multiple of
    // 12 ticks with halves going up: 770 → 768, 774 → 780, 5 → 0, 6 → 12.
    for (const auto& c : std::vector<Case>{ { 770, 768 }, { 774, 780 }, { 5, 0 }, { 6, 12 } })
    {
        recorder.reset();
        recorder.startRecording (false);
        recorder.setPosition (c.from);
        recorder.setPosition (0);
        EXPECT_EQ (recorder.getLoopOffset(), c.offset) << "jump back from " << c.from;
    }

    // The time stamp counts back from the position; events never land before 0.
    recorder.reset();
    recorder.startRecording (false);
    recorder.setPosition (10);
    // At position 10, a time stamp of 20 gives 10 − 20 = −10, which is raised to 0. The note-off's
    // −5 gives 10 + 5 = 15.
    recorder.recordNoteOn (1, 60, 100, 20.0);
    recorder.recordNoteOff (1, 60, -5.0);
    recorder.finalise();
    EXPECT_EQ (notesOf (*recorder.getMidiFile().getTrack (0)), (std::vector<std::pair<double, double>>{ { 0.0, 15.0 } }));
}

TEST_F (MidiFileRecorderTest, NotesOutsideATakeAreIgnored)
{
    MidiFileRecorder recorder;
    // No take has been started, so the note is ignored, and finalise leaves the recorder
    // unfinalised with no tracks.
    recorder.recordNoteOn (1, 60, 100, 0.0);
    recorder.finalise();
    EXPECT_FALSE (recorder.isFinalised());
    EXPECT_EQ (recorder.getMidiFile().getNumTracks(), 0);
}

TEST_F (MidiFileRecorderTest, ExportWritesTheFinishedTakeOnceAndTheRecorderCleansUp)
{
    juce::StringArray written;
    {
        MidiFileRecorder recorder;
        recorder.setTemporaryFolder (folder);
        recorder.reset();
        recorder.startRecording (true);
        // Before a take is finished, export fails and creates no file.
        EXPECT_FALSE (recorder.exportToTemporaryFile()) << "nothing finished yet";
        EXPECT_TRUE (recorder.getTemporaryFiles().isEmpty());

        recordTake (recorder, { { 1, 60, 0, 96 } }, 384);
        ASSERT_TRUE (recorder.exportToTemporaryFile());
        const auto path = recorder.getExportPath();
        EXPECT_TRUE (juce::File (path).getFileName().matchesWildcard ("midi-*.mid", false));
        EXPECT_TRUE (juce::File (path)
                         .getFileNameWithoutExtension()
                         .fromFirstOccurrenceOf ("-", false, false)
                         .containsOnly ("0123456789abcdef"));
        // Exporting the same take again reuses its path, so the folder still holds one file.
        ASSERT_TRUE (recorder.exportToTemporaryFile());
        EXPECT_EQ (recorder.getExportPath(), path);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

        juce::FileInputStream in{ juce::File (path) };
        juce::MidiFile read;
        ASSERT_TRUE (read.readFrom (in));
        EXPECT_EQ (notesOf (*read.getTrack (0)).size(), 1u);

        // The next take is exported to a file of its own.
        recordTake (recorder, { { 1, 62, 0, 96 } }, 384);
        ASSERT_TRUE (recorder.exportToTemporaryFile());
        EXPECT_NE (recorder.getExportPath(), path);
        written = recorder.getTemporaryFiles();
        EXPECT_EQ (written.size(), 2);
    }
    // Destroying the recorder deleted every file it exported.
    for (const auto& path : written)
        EXPECT_FALSE (juce::File (path).exists()) << path;
}

TEST_F (MidiFileRecorderTest, SoundingNotesAreCountedWhileTheTakeRecords)
{
    MidiFileRecorder recorder;
    MessageRecorder messages (recorder);
    recorder.reset();
    recorder.startRecording (false);
    recorder.setPosition (0);
    recorder.recordNoteOn (1, 60, 100, 0.0);
    // Counts are kept per pitch across channels: 60 sounds on channels 1 and 2, so after channel
    // 1's note-off at 10 it still counts 1.
    recorder.recordNoteOn (2, 60, 100, 0.0); // the same pitch twice, on two channels
    recorder.recordNoteOn (1, 64, 100, 0.0);
    recorder.recordNoteOff (1, 70, 0.0); // a note-off without its note-on
    recorder.setPosition (10);
    recorder.recordNoteOff (1, 60, 0.0);
    EXPECT_EQ (recorder.getSoundingCount (60), 1);
    EXPECT_EQ (recorder.getSoundingCount (64), 1);
    EXPECT_EQ (recorder.getSoundingCount (70), 0);
    // Pitch 128 lies outside the MIDI range and counts 0.
    EXPECT_EQ (recorder.getSoundingCount (128), 0);
    // Five note calls give five messages; the note-off of 70, which had no note-on, sends one as
    // well.
    EXPECT_EQ (messages.count ("noteChange"), 5);

    // A finished take sounds no more; nor does a reset one.
    recorder.finalise();
    EXPECT_EQ (recorder.getSoundingCount (60), 0);
    EXPECT_EQ (recorder.getSoundingCount (64), 0);
    recorder.reset();
    recorder.startRecording (false);
    recorder.recordNoteOn (1, 64, 100, 0.0);
    recorder.reset();
    EXPECT_EQ (recorder.getSoundingCount (64), 0);
}

TEST_F (MidiFileRecorderTest, EveryNewExportWritesAnotherFile)
{
    juce::StringArray written;
    {
        MidiFileRecorder recorder;
        recorder.setTemporaryFolder (folder);
        EXPECT_FALSE (recorder.exportToNewTemporaryFile()) << "nothing finished yet";
        recordTake (recorder, { { 1, 60, 0, 96 } }, 384);
        // Each call writes another file, even for the same take.
        ASSERT_TRUE (recorder.exportToNewTemporaryFile());
        const auto first = recorder.getExportPath();
        ASSERT_TRUE (recorder.exportToNewTemporaryFile());
        const auto second = recorder.getExportPath();
        EXPECT_NE (first, second);
        // The single export keeps to the last file.
        ASSERT_TRUE (recorder.exportToTemporaryFile());
        EXPECT_EQ (recorder.getExportPath(), second);
        written = recorder.getTemporaryFiles();
        // The list keeps the order in which the files were written.
        ASSERT_EQ (written, juce::StringArray (first, second));
        for (const auto& path : written)
        {
            juce::FileInputStream in{ juce::File (path) };
            juce::MidiFile read;
            ASSERT_TRUE (read.readFrom (in));
            EXPECT_EQ (notesOf (*read.getTrack (0)).size(), 1u);
        }
    }
    for (const auto& path : written)
        EXPECT_FALSE (juce::File (path).exists()) << path;
}

TEST_F (MidiFileRecorderTest, ExportNeverTouchesAFileThatHappensToHaveItsName)
{
    // The name the recorder draws first, with this seed.
    juce::Random same (1234);
    const auto taken = folder.getChildFile ("midi-" + juce::String::toHexString (same.nextInt()) + ".mid");
    taken.replaceWithText ("someone else's");

    {
        MidiFileRecorder recorder;
        recorder.setTemporaryFolder (folder);
        // With this seed the recorder draws the same first name the test already took, so it has
        // to choose another.
        recorder.setRandomSeed (1234);
        recordTake (recorder, { { 1, 60, 0, 96 } }, 384);
        ASSERT_TRUE (recorder.exportToTemporaryFile());
        EXPECT_NE (juce::File (recorder.getExportPath()), taken);
    }
    // The recorder's cleanup at destruction left the file it did not create untouched.
    EXPECT_EQ (taken.loadFileAsString(), "someone else's");
}

TEST_F (MidiFileRecorderTest, ExportReadsTheFinishedTakeWhileTheNextOneRecords)
{
    MidiFileRecorder recorder;
    recorder.setTemporaryFolder (folder);
    recordTake (recorder, { { 1, 60, 0, 96 } }, 384);

    // Recording goes on (as a new run would) while the message thread exports.
    recorder.startRecording (true);
    recorder.setPosition (400);
    recorder.recordNoteOn (1, 70, 100, 0.0);
    ASSERT_TRUE (recorder.exportToTemporaryFile());

    juce::FileInputStream in{ juce::File (recorder.getExportPath()) };
    juce::MidiFile read;
    ASSERT_TRUE (read.readFrom (in));
    // The exported file holds only the finished take's note, not the note 70 started at 400 in the
    // running take.
    EXPECT_EQ (notesOf (*read.getTrack (0)), (std::vector<std::pair<double, double>>{ { 0.0, 96.0 } }));

    // A reset drops the finished take: nothing to export until the next one is finished.
    recorder.reset();
    EXPECT_FALSE (recorder.exportToTemporaryFile());
}
