#include "PageRenderer.h"
#include "PageDescription.h"

#include "core/PluginModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

namespace
{

juce::File factoryProgression (const juce::String& name)
{
    return sourceTree.getChildFile ("resources/factory/data/chord progressions").getChildFile (name + ".cps");
}

using Note = std::tuple<int, int, int>; // note, start, end

std::vector<Note> notesOf (const juce::MidiMessageSequence& sequence)
{
    juce::MidiMessageSequence copy (sequence);
    copy.updateMatchedPairs();
    std::vector<Note> notes;
    for (auto* event : copy)
        if (event->message.isNoteOn() && event->noteOffObject != nullptr)
            notes.emplace_back (event->message.getNoteNumber(), (int)event->message.getTimeStamp(),
                                (int)event->noteOffObject->message.getTimeStamp());
    std::sort (notes.begin(), notes.end());
    return notes;
}

/** A part of the given length played against the progression's chords (its notes set by the test). */
RenderedPart partOver (const Progression& progression, int lengthTicks)
{
    RenderedPart part;
    part.chords = progression.chords;
    part.chords.updateMatchedPairs();
    part.lengthTicks = lengthTicks;
    return part;
}

juce::MemoryBlock midiBytesOf (const juce::MidiFile& file)
{
    juce::MemoryOutputStream stream;
    file.writeTo (stream);
    return stream.getMemoryBlock();
}
} // namespace

class PageRendererTest : public ::testing::Test
{
protected:
    juce::String container (const juce::String& description)
    {
        juce::String result;
        EXPECT_TRUE (PageDescription::encode (model, description, result).wasOk());
        return result;
    }

    PluginModel model;
};

// The edit page's chords page plays every chord as it is voiced, for its whole length, at any speed;
// a render repeats itself exactly.
TEST_F (PageRendererTest, ChordsPagePlaysTheProgressionAsItIs)
{
    Progression progression;
    ASSERT_TRUE (loadProgression (factoryProgression ("4 bars Minor jumpy ending 02"), progression).wasOk());
    const auto page = container (sourceTree.getChildFile ("resources/patches/builtin/chords.page").loadFileAsString());

    for (double speed : { 0.5, 1.0, 2.0 })
    {
        SCOPED_TRACE (speed);
        PageRenderSettings settings;
        settings.speed = speed;
        const auto part = renderPage (model, page, progression, settings);
        ASSERT_EQ (part.file.getNumTracks(), 1);
        EXPECT_EQ (notesOf (*part.file.getTrack (0)), notesOf (progression.chords));
        EXPECT_EQ (midiBytesOf (renderPage (model, page, progression, settings).file), midiBytesOf (part.file));

        const auto stats = analysePart (part, progression);
        EXPECT_EQ (stats.notes, 20);
        EXPECT_EQ (stats.lowest, 38);
        EXPECT_EQ (stats.highest, 67);
        EXPECT_EQ (stats.maxPolyphony, 4);
        EXPECT_DOUBLE_EQ (stats.inScale, 19.0 / 20.0); // the F# of the D major chord is not in G minor
        EXPECT_DOUBLE_EQ (stats.inChord, 1.0);
        EXPECT_EQ (stats.chordChanges, 5);
        EXPECT_EQ (stats.changesHit, 5);
        EXPECT_DOUBLE_EQ (stats.changeTones, 1.0);
        EXPECT_EQ (stats.heldClashes, 0);
        EXPECT_EQ (stats.lengthTicks, 1536);
    }
}

// A progression shorter than the page's longest pattern (at the render speed) is repeated.
TEST_F (PageRendererTest, ProgressionRepeatsUntilItHoldsTheLongestPattern)
{
    Progression progression;
    ASSERT_TRUE (loadProgression (factoryProgression ("2 bars Minor harmony 01"), progression).wasOk());
    juce::String steps;
    for (int bar = 0; bar < 4; ++bar)
        steps << "steps: 0|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-\n";
    const auto page = container ("trigger: chords\npattern\n" + steps);

    for (const auto& [speed, length] : { std::pair{ 0.5, 3072 }, std::pair{ 1.0, 1536 }, std::pair{ 2.0, 768 } })
    {
        PageRenderSettings settings;
        settings.speed = speed;
        const auto part = renderPage (model, page, progression, settings);
        EXPECT_EQ (part.lengthTicks, length) << speed;
        EXPECT_EQ (part.chords.getEndTime(), length) << speed;
    }
}

TEST (PartStatistics, MeasuresScaleChordsAndChanges)
{
    Progression progression; // C major
    progression.scaleRoot = 0;
    progression.scaleNumber = 0;
    progression.chords =
        *makeMidiFile ({ { 60, 0, 384 }, { 64, 0, 384 }, { 67, 0, 384 }, { 57, 384, 768 }, { 60, 384, 768 }, { 64, 384, 768 } })
             .getTrack (0);

    auto part = partOver (progression, 768);
    // C on the first chord; F# (neither scale nor chord); D held far into the A minor chord; A just
    // after that chord starts.
    part.file = makeMidiFile ({ { 60, 0, 96 }, { 66, 96, 192 }, { 62, 200, 500 }, { 69, 400, 480 } });

    const auto stats = analysePart (part, progression);
    EXPECT_EQ (stats.notes, 4);
    EXPECT_EQ (stats.lowest, 60);
    EXPECT_EQ (stats.highest, 69);
    EXPECT_EQ (stats.maxPolyphony, 2);
    EXPECT_DOUBLE_EQ (stats.inScale, 0.75);
    EXPECT_DOUBLE_EQ (stats.inChord, 0.5);
    EXPECT_DOUBLE_EQ (stats.inScaleOrChord, 0.75);
    EXPECT_EQ (stats.chordChanges, 2);
    EXPECT_EQ (stats.changesHit, 2);
    EXPECT_DOUBLE_EQ (stats.changeTones, 1.0);
    EXPECT_EQ (stats.changeMisses, 0);
    EXPECT_EQ (stats.firstChangeMiss, -1);
    EXPECT_TRUE (stats.notesInRange);
    EXPECT_EQ (stats.heldClashes, 1);

    // A part that starts the A minor chord on B (in the scale, not in the chord): a miss at that
    // chord's onset.
    part.file = makeMidiFile ({ { 60, 0, 96 }, { 71, 384, 480 } });
    const auto missed = analysePart (part, progression);
    EXPECT_EQ (missed.changeMisses, 1);
    EXPECT_EQ (missed.firstChangeMiss, 384);
    EXPECT_DOUBLE_EQ (missed.changeTones, 0.5);
    EXPECT_DOUBLE_EQ (missed.inScaleOrChord, 1.0);
}

// Two layers on one note: a note-on of a pitch that still sounds, and a note-off that ends nothing.
// A note of no length (its note-off on its own tick) and a note that starts where the last one of
// its pitch ends are fine, as are one pitch on two channels.
TEST (PartStatistics, CountsStrayNoteOffsAndCollisionsOfLayers)
{
    Progression progression;
    progression.chords = *makeMidiFile ({ { 48, 0, 768 } }).getTrack (0);
    auto part = partOver (progression, 768);

    part.file = makeMidiFile ({ { 60, 0, 96 }, { 60, 96, 192 }, { 62, 200, 200 }, { 64, 0, 384, 1 }, { 64, 0, 384, 2 } });
    auto clean = analysePart (part, progression);
    EXPECT_EQ (clean.strayNoteOffs, 0);
    EXPECT_EQ (clean.layerCollisions, 0);
    EXPECT_EQ (clean.firstLayerFault, -1);

    // The held bass note meets the same note of the upper layer at 192: one collision, and the
    // second note-off (at 384) ends nothing, as the recorder writes it.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8)100), 0);
    track.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8)100), 192);
    track.addEvent (juce::MidiMessage::noteOff (1, 48), 288);
    track.addEvent (juce::MidiMessage::noteOff (1, 48), 384);
    track.addEvent (juce::MidiMessage::noteOff (1, 50), 500);
    part.file = juce::MidiFile();
    part.file.setTicksPerQuarterNote (96);
    part.file.addTrack (track);
    const auto faulty = analysePart (part, progression);
    EXPECT_EQ (faulty.layerCollisions, 1);
    EXPECT_EQ (faulty.strayNoteOffs, 1); // the note-off of 50; the two of 48 end the two note-ons
    EXPECT_EQ (faulty.firstLayerFault, 192);
}

// Leaps at chord changes, velocities and the phrase length, over C - F - C - F (a bar each, the
// chords given by their bass notes).
TEST (PartStatistics, MeasuresLeapsVelocitiesAndPhrases)
{
    Progression progression;
    progression.scaleRoot = 0;
    progression.scaleNumber = 0;
    progression.chords = *makeMidiFile ({ { 60, 0, 384 }, { 53, 384, 768 }, { 60, 768, 1152 }, { 53, 1152, 1536 } }).getTrack (0);
    auto part = partOver (progression, 1536);

    // A root-position arpeggio restarted at every chord: the same bar relative to each bass, a
    // phrase of one bar; from G4 (the last note of the C bar) down to F3 is 14 semitones.
    std::vector<TestNote> restarted;
    for (int bar = 0; bar < 4; ++bar)
    {
        const int root = bar % 2 == 0 ? 60 : 53;
        for (int step = 0; step < 4; ++step)
            restarted.push_back ({ root + std::array{ 0, 4, 7, 12 }[(size_t)step], bar * 384 + step * 96,
                                   bar * 384 + step * 96 + 48, 1, step == 0 ? 110 : 90 });
    }
    part.file = makeMidiFile (restarted);
    const auto loop = analysePart (part, progression);
    EXPECT_EQ (loop.bars, 4);
    EXPECT_EQ (loop.phraseBars, 1);
    EXPECT_EQ (loop.changeLeaps, 3);
    EXPECT_EQ (loop.maxChangeLeap, 19); // C5 down to F3
    EXPECT_EQ (loop.firstLargestLeap, 384);
    EXPECT_EQ (loop.lowestVelocity, 90);
    EXPECT_EQ (loop.highestVelocity, 110);

    // Against what the part plays had the chord before stayed (the figure's own C4 at each change
    // over C, F3 over F), the restart is the figure's shape and only the chord's move counts: C4 to
    // F3 and back, 7 semitones; a figure started on the nearest tone instead moves by none.
    const HeldChordNotes held{ { 384, { 60 } }, { 768, { 53 } }, { 1152, { 60 } } };
    const auto figure = analysePart (part, progression, &held);
    EXPECT_EQ (figure.changeLeaps, 3);
    EXPECT_EQ (figure.maxChangeLeap, 7);
    EXPECT_EQ (figure.largestLeapFrom, 60);
    EXPECT_EQ (figure.largestLeapTo, 53);
    const HeldChordNotes sameTone{ { 384, { 53 } }, { 768, { 60 } }, { 1152, { 53 } } };
    EXPECT_EQ (analysePart (part, progression, &sameTone).maxChangeLeap, 0);

    // Held notes that move to the nearest chord tones (C E G -> C F A): at most two semitones; the
    // last bar answers with another rhythm, so the part repeats after four bars, not two.
    part.file = makeMidiFile ({ { 60, 0, 384 },
                                { 64, 0, 384 },
                                { 67, 0, 384 },
                                { 60, 384, 768 },
                                { 65, 384, 768 },
                                { 69, 384, 768 },
                                { 60, 768, 1152 },
                                { 64, 768, 1152 },
                                { 67, 768, 1152 },
                                { 60, 1152, 1344 },
                                { 65, 1152, 1344 },
                                { 69, 1344, 1536 } });
    const auto led = analysePart (part, progression);
    EXPECT_EQ (led.maxChangeLeap, 2);
    EXPECT_EQ (led.changeLeapSum, 5);
    EXPECT_EQ (led.phraseBars, 4);
    EXPECT_EQ (led.lowestVelocity, led.highestVelocity);
}

// Leaps voice by voice, over C - F (a bar each). Two hands (a bass note on the beat, the upper
// chord on the offbeat): the right hand moves E4 G4 C5 -> F4 A4 C5, two semitones at most; the left
// hand's C3 -> F2 is the bass line, not judged (measured from the chord played last, it would be
// 23 semitones), so the first right-hand chord after the change counts. A part of one voice leaps
// from its last note before the change to its first after it, even when an earlier note, nearer to
// it, still sounds.
TEST (PartStatistics, MeasuresLeapsVoiceByVoice)
{
    Progression progression;
    progression.chords =
        *makeMidiFile ({ { 48, 0, 384 }, { 64, 0, 384 }, { 67, 0, 384 }, { 41, 384, 768 }, { 65, 384, 768 }, { 69, 384, 768 } })
             .getTrack (0);
    auto part = partOver (progression, 768);

    std::vector<TestNote> hands;
    for (int beat = 0; beat < 8; ++beat)
    {
        const bool f = beat >= 4;
        hands.push_back ({ f ? 41 : 48, beat * 96, beat * 96 + 24 });
        for (auto note : f ? std::array{ 65, 69, 72 } : std::array{ 64, 67, 72 })
            hands.push_back ({ note, beat * 96 + 48, beat * 96 + 72 });
    }
    part.file = makeMidiFile (hands);
    const auto twoHands = analysePart (part, progression);
    EXPECT_EQ (twoHands.changeLeaps, 1);
    EXPECT_EQ (twoHands.maxChangeLeap, 2);

    // The right hand leaping up an octave (F5 A5 C6) is judged: C6 is an octave from C5, the nearest.
    for (auto& n : hands)
        if (n.start >= 384 && n.note > 60)
            n.note += 12;
    part.file = makeMidiFile (hands);
    EXPECT_EQ (analysePart (part, progression).maxChangeLeap, 12);

    // The right hand only on the second beat: before the change, the last beat holds only the
    // bass; the right hand (F5 A5 C6) is measured against its own chord, two beats earlier.
    std::vector<TestNote> sparse;
    for (const auto& n : hands)
        if (n.note < 60 || (n.start % 384) / 96 == 1)
            sparse.push_back (n);
    part.file = makeMidiFile (sparse);
    EXPECT_EQ (analysePart (part, progression).maxChangeLeap, 12);

    // One voice: C4 (at 288, still sounding), G4 (at 360), then A3 at the change: 10 semitones
    // from G4, the last note.
    part.file = makeMidiFile ({ { 60, 288, 400 }, { 67, 360, 384 }, { 57, 384, 408 } });
    const auto oneVoice = analysePart (part, progression);
    EXPECT_EQ (oneVoice.maxChangeLeap, 10);
    EXPECT_EQ (oneVoice.firstLargestLeap, 384);
    EXPECT_EQ (oneVoice.largestLeapFrom, 67);
    EXPECT_EQ (oneVoice.largestLeapTo, 57);
}
