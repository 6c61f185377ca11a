// The recorder's "MIDI" field of the sequencer header: the note strip of a take being recorded,
// the music icon of a finished one, and a new file for every drag.
#include "core/MidiFileRecorder.h"
#include "support/TestSupport.h"
#include "ui/sequencer/RecorderMidiDragDropComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Each test gets a recorder writing into its own fresh folder and a 200 × 26 field bound to it.
// External drags are captured into drags instead of being performed.
class RecorderField : public ::testing::Test
{
protected:
    static constexpr int width = 200, height = 26, stripRow = 22;

    RecorderField()
    {
        // A child name that does not exist yet, so no test sees another's files; the destructor
        // deletes the folder.
        folder = TestHome::folder().getNonexistentChildFile ("recorder-field", "");
        folder.createDirectory();
        recorder.setTemporaryFolder (folder);
        recorder.setRandomSeed (7);
        field.setSize (width, height);
        // Stands in for the system drag: every call stores the file list and the move flag, and
        // reports success.
        field.performExternalFileDrag = [this] (const juce::StringArray& files, bool canMove)
        {
            drags.push_back ({ files, canMove });
            return true;
        };
        field.bind();
    }

    ~RecorderField() override { folder.deleteRecursively(); }

    // Starts a new take at position 0 with a note-on at velocity 100 on channel 1 for each listed
    // note, leaving them all sounding.
    void startTake (std::initializer_list<int> sounding)
    {
        recorder.reset();
        recorder.startRecording (false);
        recorder.setPosition (0);
        for (const auto note : sounding)
            recorder.recordNoteOn (1, note, 100, 0.0);
    }

    // Moves to tick 96 and releases every note number until its sounding count is zero, so
    // repeated note-ons are all closed before finalise.
    void finishTake()
    {
        recorder.setPosition (96);
        for (int note = 0; note < 128; ++note)
            while (recorder.getSoundingCount (note) > 0)
                recorder.recordNoteOff (1, note, 0.0);
        recorder.finalise();
    }

    // Scale 1 keeps image pixels at the field's own coordinates.
    juce::Image snapshot() { return field.createComponentSnapshot (field.getLocalBounds(), true, 1.0f); }

    // Calls mouseDown directly with a left-button event at (20, 10), with the field as both event
    // and origin component, so a drag starts without real input.
    void press()
    {
        const juce::Point<float> position (20.0f, 10.0f);
        const auto now = juce::Time::getCurrentTime();
        field.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                           juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &field, &field,
                                           now, position, now, 1, false));
    }

    // A tolerant test for edge pixels where the strip mixes with the outline: red must exceed
    // green by over 40 and blue by over 20.
    static bool isReddish (juce::Colour c) { return c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 20; }

    juce::File folder;
    MidiFileRecorder recorder;
    RecorderMidiDragDropComponent field{ recorder };
    std::vector<std::pair<juce::StringArray, bool>> drags;
};
} // namespace

TEST_F (RecorderField, WhileRecordingAStripShowsEveryNoteSounding)
{
    startTake ({ 0, 60, 61, 127 });
    recorder.recordNoteOff (1, 61, 0.0);
    const auto image = snapshot();
    const juce::Colour take (RecorderMidiDragDropComponent::takeColour), grey (RecorderMidiDragDropComponent::recordingColour);

    // Column n starts at n × width / 128 and is 2 pixels wide in a field this narrow.
    EXPECT_EQ (image.getPixelAt (93, stripRow), take);
    // Note 60 starts at 60 × 200 / 128 = 93.75, so pixels 93 and 94 take the colour; note 61
    // starts at 95.3, and pixel 95 is grey because that note ended.
    EXPECT_EQ (image.getPixelAt (94, stripRow), take);
    EXPECT_EQ (image.getPixelAt (95, stripRow), grey) << "note 61 ended";
    // Pixel 60 lies in note 38's column, which never sounded.
    EXPECT_EQ (image.getPixelAt (60, stripRow), grey);
    // Notes 0 and 127 reach the edges, under the outline.
    EXPECT_TRUE (isReddish (image.getPixelAt (1, stripRow))) << image.getPixelAt (1, stripRow).toDisplayString (true);
    EXPECT_TRUE (isReddish (image.getPixelAt (198, stripRow))) << image.getPixelAt (198, stripRow).toDisplayString (true);

    // Without the strip only the grey field remains.
    field.showNotes = false;
    EXPECT_EQ (snapshot().getPixelAt (93, stripRow), grey);
}

TEST_F (RecorderField, AFinishedTakeShowsTheMusicIconBesideMidi)
{
    startTake ({ 60 });
    finishTake();
    const auto image = snapshot();
    // (200 − 46) / 2 = 77, so the counted box covers x 77 to 87 over the full height.
    const int left = (width - 46) / 2;
    int light = 0;
    for (int y = 0; y < height; ++y)
        for (int x = left; x < left + 11; ++x)
            light += image.getPixelAt (x, y).getGreen() > 150 ? 1 : 0; // light grey on the red field
    EXPECT_GT (light, 10) << "the icon's pixels in its 11-pixel box";
    EXPECT_EQ (image.getPixelAt (left + 5, 2), juce::Colour (RecorderMidiDragDropComponent::takeColour)) << "no note strip";

    // An idle recorder draws nothing at all.
    recorder.reset();
    // After a reset the centre pixel is fully transparent.
    EXPECT_EQ (snapshot().getPixelAt (width / 2, height / 2).getAlpha(), 0);
}

TEST_F (RecorderField, EveryDragOfAFinishedTakeWritesANewFile)
{
    startTake ({ 60, 64 });
    finishTake();
    press();
    // Two presses on one finished take must give two drags with two different files.
    press();

    ASSERT_EQ (drags.size(), 2u);
    const juce::File first (drags[0].first[0]), second (drags[1].first[0]);
    EXPECT_NE (first, second);
    for (const auto& [files, canMove] : drags)
    {
        ASSERT_EQ (files.size(), 1);
        EXPECT_FALSE (canMove) << "copy only";
        const juce::File file (files[0]);
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_TRUE (file.getFileName().matchesWildcard ("midi-*.mid", false)) << file.getFileName();
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        // Reading the file back proves it is a complete MIDI file; its two note-ons are the take's
        // two notes.
        ASSERT_TRUE (in.openedOk() && midi.readFrom (in));
        juce::MidiMessageSequence notes (*midi.getTrack (0));
        int noteOns = 0;
        for (const auto* event : notes)
            noteOns += event->message.isNoteOn() ? 1 : 0;
        EXPECT_EQ (noteOns, 2);
    }
    // The field's path follows the file of the latest drag.
    EXPECT_EQ (field.getFilePath(), second.getFullPathName());

    // A reset forgets the take and its path: a press then drags nothing.
    recorder.reset();
    // The path is cleared through the message loop, so messages are pumped until it is empty
    // before pressing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return field.getFilePath().isEmpty(); }));
    press();
    EXPECT_EQ (drags.size(), 2u);
}

TEST_F (RecorderField, PaintsAndDragsWhileTakesAreRecordedOnAnotherThread)
{
    // Renders record on the generation thread while the shown field draws and drags takes.
    std::atomic<bool> done{ false };
    // 200 takes of 96 ticks each. A note-on every 12 ticks, at 40 + tick / 12, is released 6 ticks
    // later, giving 8 notes per take.
    std::thread renders (
        [&]
        {
            for (int take = 0; take < 200; ++take)
            {
                recorder.reset();
                recorder.startRecording (true);
                for (int tick = 0; tick < 96; ++tick)
                {
                    recorder.setPosition (tick);
                    if (tick % 12 == 0)
                        recorder.recordNoteOn (1, 40 + tick / 12, 100, 0.0);
                    if (tick % 12 == 6)
                        recorder.recordNoteOff (1, 40 + tick / 12, 0.0);
                }
                recorder.finalise();
            }
            done = true;
        });
    int frames = 0;
    // The frames check guarantees at least one draw and press even if the renders finish first.
    while (! done || frames == 0)
    {
        snapshot();
        press();
        // A predicate that never holds, so this only pumps messages until its limit of 1 runs out.
        pumpMessagesUntil ([] { return false; }, 1);
        ++frames;
    }
    renders.join();
    // Lets the messages still queued from the last takes and drags be handled before the checks.
    pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_TRUE (recorder.isFinalised());
    EXPECT_GT (frames, 0);
    for (const auto& [files, canMove] : drags)
        EXPECT_TRUE (juce::File (files[0]).existsAsFile());
}
