#include "PageRenderer.h"
#include "PageDescription.h"

#include "core/PluginModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
const juce::File sourceTree (CORVALIS_SOURCE_DIR);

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

juce::MemoryBlock bytesOf (const juce::MidiFile& file)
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
        EXPECT_EQ (bytesOf (renderPage (model, page, progression, settings).file), bytesOf (part.file));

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

    RenderedPart part;
    part.chords = progression.chords;
    part.chords.updateMatchedPairs();
    part.lengthTicks = 768;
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
