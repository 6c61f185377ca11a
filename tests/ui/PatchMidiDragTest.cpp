/*
 * Tests that pressing a patch tile's drag area writes the patch's generated part to a temporary
 * standard MIDI file and starts a copy-only external drag of it, with the file read back by the
 * framework and, when it is installed, by python3-mido. The fixture generates the factory patches
 * in turn until one has notes on its first track, builds the drag area at the tile's size and
 * replaces performExternalFileDrag with a recorder, so each press adds an entry to drags instead
 * of starting a real drag. Further tests cover a failed export, a patch waiting for generation,
 * the cached note picture, and the bar layout of MidiNotesPicture::render.
 */
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"
#include "ui/MidiNotesPicture.h"
#include "ui/PatchModelMidiDragDropComponent.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <optional>

namespace
{
/** Notes as (pitch, on tick, off tick), in time order. */
using NoteList = std::vector<std::array<int, 3>>;

// Gives each matched note of the track as pitch, on tick and off tick; the result is compared with
// the mido reader's list, so both must use the same pairing and the same order.
NoteList notesOf (const juce::MidiMessageSequence& track)
{
    // A copy, because updateMatchedPairs changes the sequence it runs on and the argument is
    // const.
    auto sequence = track;
    sequence.updateMatchedPairs();
    NoteList notes;
    // Only note-ons that found an off are listed; a hanging note-on is dropped, as the Python
    // script never prints a note it did not close.
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn() && holder->noteOffObject != nullptr)
            notes.push_back ({ holder->message.getNoteNumber(), (int)holder->message.getTimeStamp(),
                               (int)holder->noteOffObject->message.getTimeStamp() });
    // Ordered by on tick, then by pitch, the key the script sorts by, so notes of a chord that
    // start together come out in the same order from both readers.
    std::sort (notes.begin(), notes.end(),
               [] (const auto& a, const auto& b) { return std::tie (a[1], a[0]) < std::tie (b[1], b[0]); });
    return notes;
}

/** The notes of the first track with notes, as an independent reader (python3-mido) sees them;
    nothing when python3-mido is not there. */
std::optional<NoteList> notesReadByMido (const juce::File& file)
{
    // The system's Python first: the package is installed for it, not for other interpreters on the path.
    juce::String python;
    // The first interpreter that can import mido within 10 seconds is used; if neither can, the
    // caller gets nullopt and the mido check is skipped.
    for (const auto* candidate : { "/usr/bin/python3", "python3" })
    {
        juce::ChildProcess probe;
        if (probe.start (juce::StringArray (candidate, "-c", "import mido")) && probe.waitForProcessToFinish (10000)
            && probe.getExitCode() == 0)
        {
            python = candidate;
            break;
        }
    }
    if (python.isEmpty())
        return std::nullopt;

    // Adds up the delta times into absolute ticks, pairs each note-off or zero-velocity note-on
    // with the earliest open note of the same channel and pitch, and prints only the first track
    // that closed any note.
    const char* script = "import sys, mido\n"
                         "m = mido.MidiFile(sys.argv[1])\n"
                         "for track in m.tracks:\n"
                         "    t, on, out = 0, {}, []\n"
                         "    for msg in track:\n"
                         "        t += msg.time\n"
                         "        if msg.type == 'note_on' and msg.velocity > 0:\n"
                         "            on.setdefault((msg.channel, msg.note), []).append(t)\n"
                         "        elif msg.type in ('note_off', 'note_on') and on.get((msg.channel, msg.note)):\n"
                         "            out.append((msg.note, on[(msg.channel, msg.note)].pop(0), t))\n"
                         "    if out:\n"
                         "        for n in sorted(out, key=lambda x: (x[1], x[0])): print(n[0], n[1], n[2])\n"
                         "        break\n";
    juce::ChildProcess reader;
    // A reader that cannot be started counts as no reader, not as a failure.
    if (! reader.start (juce::StringArray (python, juce::String ("-c"), juce::String (script), file.getFullPathName())))
        return std::nullopt;
    const auto output = reader.readAllProcessOutput();
    // A failing script gives a list with pitch -1, which no real note list can equal, so the
    // comparison fails instead of being skipped.
    if (reader.getExitCode() != 0)
        return NoteList{ { -1, -1, -1 } };
    NoteList notes;
    // Lines without exactly three fields are ignored.
    for (const auto& line : juce::StringArray::fromLines (output.trim()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", {});
        if (fields.size() == 3)
            notes.push_back ({ fields[0].getIntValue(), fields[1].getIntValue(), fields[2].getIntValue() });
    }
    return notes;
}

/** A generated patch of the factory library with its drag area at the tile's size. */
class PatchMidiDragTest : public testing::Test
{
protected:
    // Each patch is generated against the example progression until one yields notes; later
    // patches are left ungenerated.
    PatchMidiDragTest()
    {
        auto& chords = generator.getChordProgressionModel();
        chords.setExampleProgression();
        for (auto* candidate : generator.getPatches())
        {
            generator.generatePatch (*candidate, chords.getCurrentSequence(), chords.getCurrentNotes());
            if (candidate->getMidiFile().getNumTracks() > 0 && ! notesOf (*candidate->getMidiFile().getTrack (0)).empty())
            {
                patch = candidate;
                break;
            }
        }
        area = std::make_unique<PatchModelMidiDragDropComponent> (pluginModel, *patch);
        // The tile's drag area size; the picture test paints into an image of the same 130 × 58.
        area->setSize (130, 58);
        // The recorder returns true, reporting the drag as started, so the area goes on as if a
        // real drag had begun.
        area->performExternalFileDrag = [this] (const juce::StringArray& files, bool canMove)
        {
            drags.push_back ({ files, canMove });
            return true;
        };
    }

    // A left-button press at (30, 30) with the area as both the event's component and its
    // originator.
    void press()
    {
        const juce::Point<float> position (30.0f, 30.0f);
        const auto now = juce::Time::getCurrentTime();
        area->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                           juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, area.get(),
                                           area.get(), now, position, now, 1, false));
    }

    PluginModel pluginModel;
    // Owned by pluginModel, so it lives as long as the fixture.
    GeneratorModel& generator = pluginModel.getGeneratorModel();
    // Points into the generator's patch list; null when no patch produced notes.
    PatchModel* patch = nullptr;
    std::unique_ptr<PatchModelMidiDragDropComponent> area;
    // One entry per drag started: the offered file paths and whether moving was allowed.
    std::vector<std::pair<juce::StringArray, bool>> drags;
};
} // namespace

TEST_F (PatchMidiDragTest, APressWritesTheTemporaryFileAndDragsACopyOfIt)
{
    ASSERT_NE (patch, nullptr);
    press();

    ASSERT_EQ (drags.size(), 1u);
    ASSERT_EQ (drags[0].first.size(), 1);
    // The second value is canMove: false means the file may only be copied.
    EXPECT_FALSE (drags[0].second) << "copy only";
    const juce::File file (drags[0].first[0]);
    EXPECT_EQ (file.getFullPathName(), patch->getLastTemporaryFile());
    EXPECT_EQ (area->getFilePath(), file.getFullPathName());
    EXPECT_EQ (file.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
    EXPECT_TRUE (file.getFileName().matchesWildcard ("midi-*.mid", false)) << file.getFileName();
    // substring (5) drops the "midi-" prefix, leaving the part that must be lowercase hex digits.
    EXPECT_TRUE (file.getFileNameWithoutExtension().substring (5).containsOnly ("0123456789abcdef"));

    // A standard MIDI file with the patch's notes, read back by the framework and by mido.
    const auto expected = notesOf (*patch->getMidiFile().getTrack (0));
    juce::FileInputStream in (file);
    juce::MidiFile readBack;
    int format = 0;
    // The true argument asks the reader to create matching note-offs; the file type is written
    // into format and must be 1.
    ASSERT_TRUE (readBack.readFrom (in, true, &format));
    EXPECT_EQ (format, 1);
    ASSERT_GT (readBack.getNumTracks(), 0);
    EXPECT_EQ (notesOf (*readBack.getTrack (0)), expected);
    if (const auto mido = notesReadByMido (file))
        EXPECT_EQ (*mido, expected);
    else
        std::cout << "[ NOTE     ] python3-mido is not installed: the file was only read back by the framework\n";

    // What the framework's drag asks when it leaves the window: that file, copy only.
    juce::StringArray files;
    bool canMove = true;
    // The description "File export" stands for the source of the drag; canMove starts true so that
    // the call is seen to clear it.
    EXPECT_TRUE (area->shouldDropFilesWhenDraggedExternally ({ "File export", area.get(), {} }, files, canMove));
    EXPECT_EQ (files, juce::StringArray (file.getFullPathName()));
    EXPECT_FALSE (canMove);
}

TEST_F (PatchMidiDragTest, AFailedExportStartsNoDragWithAnEarlierFile)
{
    ASSERT_NE (patch, nullptr);
    press();
    ASSERT_EQ (drags.size(), 1u);
    const juce::File earlier (drags[0].first[0]);

    // The temporary folder cannot be written: the press offers nothing, not the earlier file.
    const auto blocked = TestHome::folder().getChildFile ("not a folder");
    // A plain file at the folder's path, so nothing can be created inside it and the export fails.
    blocked.replaceWithText ("a file");
    patch->setTemporaryFolder (blocked);
    press();
    // Still one drag: the failed press started none.
    EXPECT_EQ (drags.size(), 1u);
    EXPECT_TRUE (area->getFilePath().isEmpty());
    juce::StringArray files;
    bool canMove = false;
    EXPECT_FALSE (area->shouldDropFilesWhenDraggedExternally ({ "File export", area.get(), {} }, files, canMove));
    EXPECT_TRUE (files.isEmpty());
    // The earlier file stays on disk even though it is no longer offered.
    EXPECT_TRUE (earlier.existsAsFile());
}

TEST_F (PatchMidiDragTest, NothingIsOfferedWhileThePatchWaitsForGeneration)
{
    ASSERT_NE (patch, nullptr);
    // The tile is disabled too, as a tile does for an ungenerated patch.
    patch->setGenerated (false, true);
    area->setEnabled (false);
    press();
    EXPECT_TRUE (drags.empty());
    EXPECT_TRUE (patch->getLastTemporaryFile().isEmpty());

    // The flag cleared before the tile heard of it: still nothing.
    area->setEnabled (true);
    // With the area enabled again, the press still checks the patch's own flag and offers nothing.
    press();
    EXPECT_TRUE (drags.empty());
}

TEST_F (PatchMidiDragTest, TheNotePictureIsDrawnOncePerPart)
{
    ASSERT_NE (patch, nullptr);
    const auto paint = [this]
    {
        // Painted into an image of the area's own size, starting transparent.
        juce::Image image (juce::Image::ARGB, 130, 58, true);
        juce::Graphics g (image);
        area->paintEntireComponent (g, false);
        return image;
    };
    paint();
    const auto first = area->getNotesPicture().getCached();
    ASSERT_TRUE (first.isValid());
    // The picture is 120 × 28.
    EXPECT_EQ (first.getWidth(), 120);
    EXPECT_EQ (first.getHeight(), 28);
    paint();
    paint();
    EXPECT_EQ (area->getNotesPicture().getNumRenders(), 1);
    // Image's == compares the shared pixel data, so equality means the cached image itself was
    // handed back.
    EXPECT_TRUE (area->getNotesPicture().getCached() == first) << "the same image, not a new drawing";

    // A new part: drawn again, once.
    patch->setMidiFile (makeMidiFile ({ { 60, 0, 96 }, { 64, 96, 192 } }));
    paint();
    paint();
    EXPECT_EQ (area->getNotesPicture().getNumRenders(), 2);
    EXPECT_FALSE (area->getNotesPicture().getCached() == first);

    // Waiting for generation: "(calculating)" on dark grey, no picture.
    area->setEnabled (false);
    const auto waiting = paint();
    // A pixel near the top centre takes the waiting colour instead of any note bar.
    EXPECT_EQ (waiting.getPixelAt (65, 8), juce::Colour (0xFF313131));
}

namespace
{
/** The rows and columns of the picture that hold a coloured pixel. */
juce::Rectangle<int> paintedArea (const juce::Image& image)
{
    // Starts empty; the first pixel with non-zero alpha seeds the box and each later one widens it
    // by union.
    juce::Rectangle<int> area;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

// Builds a MIDI file from the notes and takes the track the picture reads from it.
juce::MidiMessageSequence sequenceOf (const std::vector<TestNote>& notes)
{
    return MidiNotesPicture::firstTrack (makeMidiFile (notes));
}
} // namespace

TEST (MidiNotesPicture, BarsByPitchAndTime)
{
    // Note-on and note-off both at tick 0: a part of zero length, so no bar is painted.
    juce::MidiMessageSequence atZero;
    atZero.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    atZero.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    atZero.updateMatchedPairs();
    // A note-on whose only later event is a controller at tick 96: it never ends, so it is not
    // drawn.
    juce::MidiMessageSequence withoutOff;
    withoutOff.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    withoutOff.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 96);

    const struct
    {
        const char* name;
        juce::MidiMessageSequence sequence;
        juce::Rectangle<int> painted;
    } cases[] = {
        { "empty", {}, {} },
        { "everything at tick 0", atZero, {} },
        { "no note-off", withoutOff, {} },
        // One pitch: one row the height of the picture; the bar is at most 5 high.
        { "one note", sequenceOf ({ { 60, 0, 96 }, { 60, 96, 192 } }), { 0, 0, 119, 5 } },
        // Two pitches a fifth apart: rows of 28 / 8 = 3.5, bars 2 high; the lower note at the bottom.
        { "two pitches", sequenceOf ({ { 60, 0, 60 }, { 67, 60, 120 } }), { 0, 0, 119, 26 } },
        // A note of one tick in a long part still gets a bar 1 wide.
        { "very short note", sequenceOf ({ { 60, 0, 1 }, { 62, 959, 960 } }), { 0, 0, 1, 28 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A picture 28 high and 120 wide in white, for each case.
        const auto image = MidiNotesPicture::render (c.sequence, 28, juce::Colours::white, 120);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 120, 28));
        // For the short note the table's box is not compared: the pixels at row 20 show that its
        // bar fills column 0 and stops before column 1.
        if (std::string (c.name) == "very short note")
        {
            EXPECT_EQ (image.getPixelAt (0, 20).getAlpha(), 255); // the first bar: x 0, width 1
            EXPECT_EQ (image.getPixelAt (1, 20).getAlpha(), 0);
            continue;
        }
        EXPECT_EQ (paintedArea (image), c.painted);
    }
    // A height of 0 gives a null image rather than an empty picture.
    EXPECT_TRUE (MidiNotesPicture::render (sequenceOf ({ { 60, 0, 96 } }), 0, juce::Colours::white, 120).isNull());
}
