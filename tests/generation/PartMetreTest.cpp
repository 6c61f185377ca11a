// The factory patches over progressions in other metres than 4/4, and the length of every file a
// user takes out of the plug-in: parts last whole bars of the progression, play to their end, and
// their files end exactly where the loop does.
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/TimeSignature.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <map>
#include <unistd.h>

namespace
{
std::atomic<int> partMetreFsyncCount{ 0 };
} // namespace

// Counts the syncs to disk the plug-in's code makes in this process (the library is linked into
// the test program, so its calls come here), then does the real one.
extern "C" int fsync (int fd)
{
    ++partMetreFsyncCount;
    using Sync = int (*) (int);
    static const auto real = reinterpret_cast<Sync> (dlsym (RTLD_NEXT, "fsync"));
    return real != nullptr ? real (fd) : 0;
}

namespace
{
struct PartMetreChord
{
    std::vector<int> notes;
    int start, end;
};

/** A whole progression text whose two sections hold these chords, in A minor and this metre. */
juce::String partMetreCpsText (int numerator, int denominator, const std::vector<PartMetreChord>& chords)
{
    juce::String data;
    for (const auto& chord : chords)
        for (auto note : chord.notes)
            data << "N" << note << ",100:" << chord.start << "|";
    for (const auto& chord : chords)
        for (auto note : chord.notes)
            data << "n" << note << ":" << chord.end << "|";
    const auto section = "bpm:120;mt:" + juce::String (numerator) + ";mb:" + juce::String (denominator)
                         + ";tpq:96;sRoot:9;sScale:1;data:" + data + ";";
    return section + "^" + section;
}

/** The tick at which the file ends: the end of its longest track. */
int partMetreFileEnd (const juce::MidiFile& file)
{
    double end = 0.0;
    for (int t = 0; t < file.getNumTracks(); ++t)
        end = juce::jmax (end, file.getTrack (t)->getEndTime());
    return (int)end;
}

/** For each beat (96 ticks) of a part of the given length: whether any note sounds in it. */
std::vector<bool> partMetreSoundingBeats (const juce::MidiFile& file, int length)
{
    std::vector<bool> sounding ((size_t)(length / 96), false);
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*file.getTrack (t));
        track.updateMatchedPairs();
        for (const auto* holder : track)
        {
            if (! holder->message.isNoteOn() || holder->noteOffObject == nullptr)
                continue;
            const auto on = holder->message.getTimeStamp(), off = holder->noteOffObject->message.getTimeStamp();
            for (size_t beat = 0; beat < sounding.size(); ++beat)
                if (on < (double)(beat + 1) * 96.0 && off > (double)beat * 96.0)
                    sounding[beat] = true;
        }
    }
    return sounding;
}

class PartMetreTest : public testing::Test
{
protected:
    void loadProgression (const juce::String& cpsText)
    {
        ASSERT_TRUE (progression.setFromCpsText (cpsText, false));
        progression.updateChordsAndScaleHash();
    }

    /** The loop the host's player takes up, at the next tick of its clock (stopped here), once the
        patch is made active. */
    int hostLoopOf (PatchModel& patch)
    {
        generator.setActivePatchModel (&patch);
        auto& player = generator.getDawSyncedMidiFilePlayer();
        juce::MidiBuffer unused;
        player.onClockTick (0, 0, false, unused, 0.0, 0);
        return player.getLoopLength();
    }

    PluginModel pluginModel;
    GeneratorModel& generator = pluginModel.getGeneratorModel();
    ChordProgressionModel& progression = generator.getChordProgressionModel();
};
} // namespace

TEST_F (PartMetreTest, EveryFactoryPatchFillsWholeBarsOfTheProgressionsMetreToItsLastBeat)
{
    auto patches = generator.getPatches();
    if (patches.isEmpty())
        GTEST_SKIP() << "the library has no patches";

    const std::vector<int> am{ 45, 57, 60, 64 }, f{ 41, 57, 60, 65 }, g{ 43, 55, 59, 62 };
    struct Case
    {
        const char* name;
        int numerator, denominator, barTicks;
        std::vector<PartMetreChord> chords;
    };
    const Case cases[] = {
        { "3 bars of 3/4", 3, 4, 288, { { am, 0, 288 }, { f, 288, 576 }, { g, 576, 864 } } },
        { "3 bars of 6/8", 6, 8, 288, { { am, 0, 288 }, { f, 288, 576 }, { g, 576, 864 } } },
        { "1 bar of 5/4", 5, 4, 480, { { am, 0, 288 }, { g, 288, 480 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        loadProgression (partMetreCpsText (c.numerator, c.denominator, c.chords));
        ASSERT_EQ (progression.getTicksPerBar(), c.barTicks);
        const auto chordFile = progression.getCurrentSequence();
        const auto chords = progression.getCurrentNotes();
        const int progressionLength = c.chords.back().end;

        juce::StringArray silentAtTheEnd, brokenBars;
        for (auto* patch : patches)
        {
            generator.generatePatch (*patch, chordFile, chords);
            const auto part = patch->getMidiFile();
            const int length = partMetreFileEnd (part);

            // The part is whole bars of the progression, loops as long as it lasts, and says its metre.
            if (length % c.barTicks != 0 || length < progressionLength
                || DawSyncedMidiFilePlayer::computeLoopLength ((int)chordFile.getLastTimestamp(), part) != length)
                brokenBars.add (patch->getName() + " (" + juce::String (length) + ")");
            int numerator = 0, denominator = 0;
            getTimeSignature (part, numerator, denominator);
            EXPECT_EQ (numerator * 100 + denominator, c.numerator * 100 + c.denominator) << patch->getName();

            const auto beats = partMetreSoundingBeats (part, length);
            if (beats.size() > 1 && std::all_of (beats.begin(), beats.end() - 1, [] (bool b) { return b; }) && ! beats.back())
                silentAtTheEnd.add (patch->getName());
        }
        EXPECT_TRUE (silentAtTheEnd.isEmpty()) << silentAtTheEnd.joinIntoString (", ");
        EXPECT_TRUE (brokenBars.isEmpty()) << brokenBars.joinIntoString (", ");
    }
}

TEST_F (PartMetreTest, ExportedAndDraggedFilesEndAtTheLoopsLengthAndAreWrittenOnce)
{
    if (generator.getNumPatches() == 0)
        GTEST_SKIP() << "the library has no patches";

    const auto demo = getDataFolder().getChildFile ("chord progressions/4 bars Minor trance euphoric 01.cps");
    loadProgression (demo.loadFileAsString());
    const auto chordFile = progression.getCurrentSequence();

    const auto folder = TestHome::folder().getChildFile ("part-lengths");
    folder.deleteRecursively();
    folder.createDirectory();
    generator.writeToSubfolders = false;
    const int syncsBefore = partMetreFsyncCount.load();
    generator.generateAllPatches (true, nullptr, folder.getFullPathName());
    ASSERT_EQ (generator.getLastExportFailed(), 0);
    const int written = generator.getLastExportWritten();
    ASSERT_EQ (written, generator.getNumPatches());
    // Each file goes to the disk once, not once for every flush on the way.
    EXPECT_EQ (partMetreFsyncCount.load() - syncsBefore, written);

    // As a host reads them: the track's own end, and the loop the plug-in plays of the same part.
    auto fileEnd = [] (const juce::File& file)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        if (! in.openedOk() || ! midi.readFrom (in))
            return -1;
        int end = -1;
        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            const auto& track = *midi.getTrack (t);
            const int count = track.getNumEvents();
            if (count > 0 && track.getEventPointer (count - 1)->message.isEndOfTrackMetaEvent())
                end = juce::jmax (end, (int)track.getEventTime (count - 1));
        }
        return end;
    };

    juce::StringArray wrong;
    for (auto* patch : generator.getPatches())
    {
        const int loop = hostLoopOf (*patch);
        ASSERT_TRUE (patch->exportMidiToTemporaryFile()) << patch->getName();
        // Export names lose their path separators and nothing else.
        const auto fileName = patch->getName().replaceCharacter ('\\', ' ').replaceCharacter ('/', ' ');
        const int exported = fileEnd (folder.getChildFile (fileName + ".mid"));
        const int dragged = fileEnd (juce::File (patch->getLastTemporaryFile()));
        if (loop % 384 != 0 || exported != loop || dragged != loop)
            wrong.add (patch->getName() + ": loop " + juce::String (loop) + ", exported " + juce::String (exported) + ", dragged "
                       + juce::String (dragged));
    }
    EXPECT_TRUE (wrong.isEmpty()) << wrong.joinIntoString ("\n");
    EXPECT_EQ (chordFile.getLastTimestamp(), 1536.0);
}

TEST_F (PartMetreTest, APartLoopsTheFewestPassesOfTheProgressionThatHoldItsPatchsFigure)
{
    if (generator.getNumPatches() == 0)
        GTEST_SKIP() << "the library has no patches";

    // A patch's figure, in beats, is what it plays over a progression of one beat (a bar of 1/4).
    // Over four bars of 3/4 (12 beats) its part is that progression played as many times as the
    // figure needs: twice (2304 ticks) for the 16 beats of most patches.
    const std::vector<int> am{ 45, 57, 60, 64 }, f{ 41, 57, 60, 65 }, g{ 43, 55, 59, 62 }, e{ 40, 56, 59, 64 };
    const auto oneBeat = partMetreCpsText (1, 4, { { am, 0, 96 } });
    const auto waltz = partMetreCpsText (3, 4, { { am, 0, 288 }, { f, 288, 576 }, { g, 576, 864 }, { e, 864, 1152 } });
    const int waltzLength = 1152;

    std::map<int, int> partsOfLength;
    juce::StringArray wrong;
    for (const double speed : { 1.0, 2.0, 0.5 })
    {
        generator.setSpeedModificator (speed);
        for (auto* patch : generator.getPatches())
        {
            loadProgression (oneBeat);
            generator.generatePatch (*patch, progression.getCurrentSequence(), progression.getCurrentNotes());
            const int figure = partMetreFileEnd (patch->getMidiFile()) / 96;

            loadProgression (waltz);
            generator.generatePatch (*patch, progression.getCurrentSequence(), progression.getCurrentNotes());
            const int expected = waltzLength * juce::jmax (1, (figure * 96 + waltzLength - 1) / waltzLength);
            const int part = partMetreFileEnd (patch->getMidiFile());

            const int loop = hostLoopOf (*patch);
            ASSERT_TRUE (patch->exportMidiToTemporaryFile()) << patch->getName();
            juce::MidiFile dragged;
            juce::FileInputStream in (juce::File (patch->getLastTemporaryFile()));
            const int draggedEnd = in.openedOk() && dragged.readFrom (in) ? partMetreFileEnd (dragged) : -1;

            if (part != expected || loop != expected || draggedEnd != expected)
                wrong.add (patch->getName() + " at speed " + juce::String (speed) + ": figure " + juce::String (figure)
                           + " beats, part " + juce::String (part) + ", loop " + juce::String (loop) + ", dragged "
                           + juce::String (draggedEnd) + ", expected " + juce::String (expected));
            if (speed == 1.0)
                ++partsOfLength[part];
        }
    }
    EXPECT_TRUE (wrong.isEmpty()) << wrong.joinIntoString ("\n");
    // Most factory patches play a figure of four bars of 4/4: eight bars of 3/4.
    EXPECT_GT (partsOfLength[2304], generator.getNumPatches() / 2);
}
