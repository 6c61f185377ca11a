/*
 * Checks how GeneratorModel turns chord sequences into patch input and rendered MIDI: input types,
 * velocity settings, chord events with their bass and note moves, the length and end of a rendered
 * run, a render stopped before it starts, and repeatable factory patches. Each test builds notes
 * with chordsOf or makeMidiFile and hands them to the fixture's generator, which belongs to the
 * fixture's PluginModel. Results are reduced to "note@start-end" strings, velocity sets, event
 * fields or written MIDI bytes, so the checks do not depend on event order inside a sequence.
 */
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each test note becomes a note-on at its start, with its velocity, and a note-off at its end,
// both on channel 1.
juce::MidiMessageSequence chordsOf (const std::vector<TestNote>& notes)
{
    juce::MidiMessageSequence sequence;
    for (const auto& n : notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8)n.velocity), n.start);
        sequence.addEvent (juce::MidiMessage::noteOff (1, n.note), n.end);
    }
    // Links each note-on to its note-off; without it describePatchSequence would print "?" for
    // every end.
    sequence.updateMatchedPairs();
    return sequence;
}

/** "note@start-end" of every note, sorted by time then note, and the set velocities. */
juce::StringArray describePatchSequence (const juce::MidiMessageSequence& sequence, juce::Array<int>* velocities = nullptr)
{
    juce::StringArray out;
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn())
        {
            // Times are truncated to whole ticks; velocities are gathered once each, in the order
            // they are first met.
            out.add (
                juce::String (holder->message.getNoteNumber()) + "@" + juce::String ((int)holder->message.getTimeStamp()) + "-"
                + (holder->noteOffObject != nullptr ? juce::String ((int)holder->noteOffObject->message.getTimeStamp()) : "?"));
            if (velocities != nullptr)
                velocities->addIfNotAlreadyThere (holder->message.getVelocity());
        }
    return out;
}

class PatchRenderingTest : public testing::Test
{
protected:
    // Takes the scale name and pitches from a ScaleModel set to the same root and number, so all
    // scale fields agree.
    GenerationInputs inputsFor (int root, int scaleNumber)
    {
        ScaleModel scale;
        scale.setRootNote (root);
        scale.setScaleNumber (scaleNumber);
        GenerationInputs inputs;
        inputs.scaleRoot = root;
        inputs.scaleNumber = scaleNumber;
        inputs.scaleName = scale.getScaleName();
        inputs.scalePitches = scale.getScalePitches();
        return inputs;
    }

    PluginModel pluginModel;
    // A reference into pluginModel, which is declared and therefore built first.
    GeneratorModel& generator = pluginModel.getGeneratorModel();
};
} // namespace

TEST_F (PatchRenderingTest, InputTypesTurnChordsIntoNoteInput)
{
    const auto cMajorTriad = chordsOf ({ { 60, 0, 384 }, { 64, 0, 384 }, { 67, 0, 384 } });
    const auto amFourNotes = chordsOf ({ { 45, 0, 384 }, { 57, 0, 384 }, { 60, 0, 384 }, { 64, 0, 384 } });
    const auto singleNotes = chordsOf ({ { 48, 0, 384 }, { 53, 384, 768 } });

    struct Case
    {
        const char* type;
        const juce::MidiMessageSequence& chords;
        int root, scale;
        juce::StringArray expected;
    };
    // Flat-scale types cover the whole 768 ticks passed below, ending at 767, whatever the chords'
    // 384 ticks; "chordsWithoutBass" drops the lowest note, so single-note chords give nothing;
    // "chordsOpen" keeps a triad but raises the A-minor 60 to 72; an unknown type behaves like
    // "chords".
    const Case cases[] = {
        { "chords", cMajorTriad, 0, 0, { "60@0-384", "64@0-384", "67@0-384" } },
        { "chordsWithoutBass", cMajorTriad, 0, 0, { "64@0-384", "67@0-384" } },
        { "chordsWithoutBass", singleNotes, 0, 0, {} },
        { "chordsOpen", cMajorTriad, 0, 0, { "60@0-384", "64@0-384", "67@0-384" } },
        { "chordsOpen", amFourNotes, 9, 1, { "45@0-384", "57@0-384", "64@0-384", "72@0-384" } },
        { "flatScalePentatonic", cMajorTriad, 9, 1, { "45@0-767", "48@0-767", "50@0-767", "52@0-767", "55@0-767" } },
        { "flatScaleTonicHarmonic5", cMajorTriad, 0, 0, { "36@0-767", "40@0-767", "43@0-767", "45@0-767", "47@0-767" } },
        // Lydian has no pentatonic form: the tonic harmonic input of five notes instead.
        { "flatScalePentatonic", cMajorTriad, 0, 12, { "36@0-767", "40@0-767", "43@0-767", "45@0-767", "47@0-767" } },
        { "flatScaleTSDHarmonic3", cMajorTriad, 0, 0, { "36@0-767", "41@0-767", "43@0-767" } },
        { "flatScaleTSDHarmonic2", cMajorTriad, 0, 0, { "36@0-767", "43@0-767" } },
        { "somethingElse", cMajorTriad, 0, 0, { "60@0-384", "64@0-384", "67@0-384" } },
    };
    for (const auto& c : cases)
    {
        const auto result = generator.makeInputSequence (c.chords, c.type, 768, inputsFor (c.root, c.scale));
        auto notes = describePatchSequence (result);
        // Both sides are sorted because notes come out in sequence order, which for same-time
        // notes need not match the list.
        notes.sort (true);
        auto expected = c.expected;
        expected.sort (true);
        EXPECT_EQ (notes, expected) << c.type;
    }
}

TEST_F (PatchRenderingTest, VelocitySettings)
{
    const auto chords = chordsOf ({ { 60, 0, 96, 1, 30 }, { 64, 96, 192, 1, 127 } });
    // Fixed values are clamped to 1..127 (300 gives 127, 0 gives 1), "accent" gives both notes
    // 100, and an empty setting keeps 30 and 127.
    const struct
    {
        const char* text;
        juce::Array<int> velocities;
    } cases[] = {
        { "fixed 80", { 80 } }, { "fixed 300", { 127 } }, { "fixed 0", { 1 } }, { "accent", { 100 } }, { "", { 30, 127 } }
    };
    for (const auto& c : cases)
    {
        juce::Array<int> velocities;
        describePatchSequence (GeneratorModel::applyVelocitySetting (chords, c.text, 192), &velocities);
        velocities.sort();
        EXPECT_EQ (velocities, c.velocities) << c.text;
    }
}

TEST_F (PatchRenderingTest, ChordEventsFollowTheOnsets)
{
    // C (0), F (384), G (768): moves against the chord before; the first against the last.
    const auto chords = chordsOf ({ { 48, 0, 384 },
                                    { 64, 0, 384 },
                                    { 67, 0, 384 },
                                    { 53, 384, 768 },
                                    { 65, 384, 768 },
                                    { 69, 384, 768 },
                                    { 72, 384, 768 },
                                    { 55, 768, 1152 },
                                    { 67, 768, 1152 } });
    // Factor 0.5 turns onsets 0, 384, 768 into times 0, 192, 384. Moves pair notes by index with
    // the chord before, its last note standing in for extra ones: F against C gives 53-48=5,
    // 65-64=1, 69-67=2, 72-67=5, and C against the closing G gives 48-55=-7, 64-67=-3, 67-67=0.
    const auto events = GeneratorModel::makeChordEvents (chords, 0.5);
    ASSERT_EQ (events.size(), 3);
    EXPECT_EQ (events[0].time, 0);
    EXPECT_EQ (events[1].time, 192);
    EXPECT_EQ (events[2].time, 384);
    EXPECT_EQ (events[0].previousTime, 0);
    EXPECT_EQ (events[1].previousTime, 0);
    EXPECT_EQ (events[2].previousTime, 192);
    EXPECT_EQ (events[1].notes, juce::Array<int> ({ 53, 65, 69, 72 }));
    EXPECT_EQ (events[1].bassMove, 5);
    EXPECT_EQ (events[1].noteMoves, juce::Array<int> ({ 5, 1, 2, 5 }));
    EXPECT_EQ (events[2].noteMoves, juce::Array<int> ({ 2, 2 }));
    EXPECT_EQ (events[0].bassMove, -7);
    EXPECT_EQ (events[0].noteMoves, juce::Array<int> ({ -7, -3, 0 }));

    // A lone chord is compared with itself, so every move is 0.
    const auto single = GeneratorModel::makeChordEvents (chordsOf ({ { 60, 0, 384 }, { 64, 0, 384 } }), 1.0);
    ASSERT_EQ (single.size(), 1);
    EXPECT_EQ (single[0].noteMoves, juce::Array<int> ({ 0, 0 }));
}

TEST_F (PatchRenderingTest, TheRunCoversTheBeatsAndEndsWithTheMarkers)
{
    // A patch that reads chord events does not take its length from its patterns.
    PatchModel patch (pluginModel, generator);
    // The script asks for 16 beats and reads chord-change events, so the run length comes from the
    // beats, not from the 768 ticks of chords.
    patch.setScript ("Name: long\nNumberOfBeats: 16\nPage 1:\nIfEventChordChange_(0, 1, 0): Action noOperation\n");

    const auto twoBars = makeMidiFile ({ { 48, 0, 384 }, { 60, 0, 384 }, { 53, 384, 768 }, { 65, 384, 768 } });
    juce::MidiMessageSequence notes (*twoBars.getTrack (0));
    generator.generatePatch (patch, twoBars, notes);

    const auto file = patch.getMidiFile();
    ASSERT_GT (file.getNumTracks(), 0);
    std::vector<std::pair<int, int>> wheels;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
            if (holder->message.isPitchWheel())
                wheels.push_back ({ (int)holder->message.getTimeStamp(), holder->message.getPitchWheelValue() });
    // The only pitch-wheel events sit on the last two ticks of the 1536-tick run, the second at
    // the centre value 8192.
    EXPECT_EQ (wheels, (std::vector<std::pair<int, int>>{ { 1534, 8194 }, { 1535, 8192 } }));
    EXPECT_EQ (patch.eventRunLength, 1536);
    // The two chords repeat across the run: 4 events over 1536 ticks.
    EXPECT_EQ (patch.chordEvents.size(), 4);
    EXPECT_TRUE (patch.isGenerated());

    // Half the speed needs twice the chords.
    generator.setSpeedModificator (0.5);
    generator.generatePatch (patch, twoBars, notes);
    EXPECT_EQ (patch.eventRunLength, 1536);
    EXPECT_EQ (patch.chordEvents.size(), 8);
}

TEST_F (PatchRenderingTest, AnAbortedRenderKeepsThePreviousPart)
{
    PatchModel patch (pluginModel, generator);
    patch.setScript ("Name: p\nNumberOfBeats: 4\nPage 1:\nIfEventChordChange_(0, 1, 0): Action noOperation\n");
    const auto chords = makeMidiFile ({ { 60, 0, 384 }, { 64, 0, 384 } });
    juce::MidiMessageSequence notes (*chords.getTrack (0));
    generator.generatePatch (patch, chords, notes);
    const auto before = patch.getMidiFile();
    // Marks the patch as not generated, so a render that does nothing shows as isGenerated staying
    // false.
    patch.setGenerated (false, true);

    // The stop request made before the render reaches it: nothing is replaced.
    pluginModel.requestStop();
    EXPECT_FALSE (generator.renderPatch (patch, generator.captureInputs()));
    EXPECT_FALSE (patch.isGenerated());
    juce::MemoryOutputStream a, b;
    before.writeTo (a);
    patch.getMidiFile().writeTo (b);
    // The earlier render's file must survive byte for byte.
    EXPECT_EQ (a.getMemoryBlock(), b.getMemoryBlock());
    // Clears the request so the model is not left stopping later renders.
    pluginModel.clearStopRequest();
}

TEST_F (PatchRenderingTest, FactoryPatchesRenderTheSameTwiceAndKeepThePoolFlat)
{
    auto patches = generator.getPatches();
    if (patches.isEmpty())
        GTEST_SKIP() << "the library has no patches";

    // Every patch renders against this one progression; the hash is updated before the sequence
    // and notes are taken.
    const auto cps = getDataFolder().getChildFile ("chord progressions/4 bars Minor journey 01.cps").loadFileAsString();
    auto& progression = generator.getChordProgressionModel();
    progression.setFromCpsText (cps, false);
    progression.updateChordsAndScaleHash();
    const auto chordFile = progression.getCurrentSequence();
    const auto chords = progression.getCurrentNotes();

    // Writes MIDI format 1 into memory so two renders can be compared byte for byte.
    auto bytesOf = [] (const juce::MidiFile& file)
    {
        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    };

    // The second render must match the first, so it may not depend on state the first left behind.
    for (auto* patch : patches)
    {
        generator.generatePatch (*patch, chordFile, chords);
        const auto first = bytesOf (patch->getMidiFile());
        generator.generatePatch (*patch, chordFile, chords);
        EXPECT_EQ (bytesOf (patch->getMidiFile()), first) << patch->getName();
    }

    // A patch that reads the chords runs its sections at every generation; its scratch pages are
    // reused, so the pattern pool does not grow.
    PatchModel chordDependent (pluginModel, generator);
    chordDependent.setScript (patches[0]->getScript() + "\nIfEventChordChange_(0.0, 1.0, 0.0): Action pitchNotes: 0.0, 1.0, 0\n");
    generator.generatePatch (chordDependent, chordFile, chords);
    // Taken after the first render, which may add patterns; the next 100 renders must add none.
    const int poolSize = pluginModel.getPatternPool().size();
    for (int i = 0; i < 100; ++i)
        generator.generatePatch (chordDependent, chordFile, chords);
    EXPECT_FALSE (chordDependent.getPageScripts()[0]->keepResult);
    EXPECT_EQ (pluginModel.getPatternPool().size(), poolSize);
}
