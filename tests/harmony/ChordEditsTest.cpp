/*
 * Tests how chord commands rewrite a chord's notes and how a progression model applies chord
 * edits, transpositions and its list of transform actions. Helpers build section texts of block
 * chords and read a MIDI sequence back into a bass and ascending upper notes per start tick. The
 * fixture loads a two-part text joined by "^" and edits the second part. One test drives a
 * thousand seeded random edits and checks the invariants after each one.
 */
#include "harmony/ChordEdits.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ProgressionChords.h"
#include "harmony/ScaleModel.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace
{
// The array is taken by value, so sorting leaves the caller's array alone and makes the comparison
// order-free: {64, 60} and {60, 64} both give "60 64", and an empty array gives an empty text.
juce::String textOf (juce::Array<int> notes)
{
    notes.sort();
    juce::StringArray texts;
    for (auto note : notes)
        texts.add (juce::String (note));
    return texts.joinIntoString (" ");
}

/** A section text of block chords, each {start, end, notes}. */
juce::String section (const std::vector<std::tuple<int, int, std::vector<int>>>& chords)
{
    // tpq:96 sets the tick resolution; a later test expects the player's sequence time format to
    // be 96 as well.
    juce::String text = "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:0;data:";
    for (const auto& [start, end, notes] : chords)
    {
        // Each chord writes all its note-ons, then all its note-offs: {0, 384, {36, 60}} becomes
        // "N36,100:0|N60,100:0|n36:384|n60:384|".
        for (auto note : notes)
            text << "N" << note << ",100:" << start << "|";
        for (auto note : notes)
            text << "n" << note << ":" << end << "|";
    }
    return text + ";";
}

struct ChordShape
{
    // 128 lies just above the MIDI note range, but shapesOf always overwrites it, because every
    // grouped chord holds at least one note.
    int bass = 128;
    juce::Array<int> upper; // ascending
};

/** Bass and upper notes of every chord by its start tick. */
std::map<int, ChordShape> shapesOf (const juce::MidiMessageSequence& sequence)
{
    // Only note-ons are grouped, keyed by their integer start tick, so notes that begin together
    // count as one chord whatever their ends are.
    std::map<int, juce::Array<int>> chords;
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn())
            chords[(int)holder->message.getTimeStamp()].add (holder->message.getNoteNumber());

    std::map<int, ChordShape> shapes;
    for (auto& [start, notes] : chords)
    {
        notes.sort();
        // After sorting, the lowest note becomes the bass and the rest stay as the ascending upper
        // notes: {64, 36, 60} gives bass 36 and upper 60 64.
        shapes[start].bass = notes[0];
        notes.remove (0);
        shapes[start].upper = notes;
    }
    return shapes;
}

class ChordEditsTest : public testing::Test
{
protected:
    /** ORIGINAL C major over C, A minor over A; CURRENT as the plug-in voices it. */
    void loadTwoBars()
    {
        // Both parts share the upper notes 60 64 67 and 57 60 64; only the basses differ, 36 and
        // 33 in the first part, an octave higher at 48 and 45 in the second.
        progression.setFromCpsText (section ({ { 0, 384, { 36, 60, 64, 67 } }, { 384, 768, { 33, 57, 60, 64 } } }) + "^"
                                        + section ({ { 0, 384, { 48, 60, 64, 67 } }, { 384, 768, { 45, 57, 60, 64 } } }),
                                    false);
    }

    PluginModel pluginModel;
    // These references are bound after pluginModel is constructed, because members are initialised
    // in the order they are declared.
    GeneratorModel& generator = pluginModel.getGeneratorModel();
    ChordProgressionModel& progression = generator.getChordProgressionModel();
};
} // namespace

TEST (ChordEdits, CommandsOnTheNotesOfOneChord)
{
    struct Case
    {
        juce::Array<int> notes;
        const char* command;
        int averageBass;
        juce::Array<int> expected;
    };
    const juce::Array<int> am{ 45, 81, 84, 88 };
    // In am the bass 45 sits well below the upper notes 81 84 88, so "Invert up" only moves the
    // lowest upper note: 81 plus 12 gives 93, and the result is 45 84 88 93.
    const Case cases[] = {
        { am, "Invert up", 45, { 45, 84, 88, 93 } },
        { am, "Invert down", 45, { 45, 76, 81, 84 } },
        { am, "Chord one octave up", 45, { 45, 93, 96, 100 } },
        { am, "Chord one octave down", 45, { 45, 69, 72, 76 } },
        { am, "Bass note one octave up", 45, { 57, 81, 84, 88 } },
        { am, "Bass note one octave down", 45, { 33, 81, 84, 88 } },
        { am, "A m7", 45, { 45, 81, 84, 88, 91 } },             // base 72 from the second note; bass in the average's octave
        { am, "C major", 45, { 36, 72, 76, 79 } },              // fewer notes
        { am, "C 13", 45, { 36, 72, 76, 79, 82, 86, 89, 93 } }, // more notes
        { am, "C nonsense", 45, { 36, 81, 84, 88 } },           // an unknown type still moves the bass
        { am, "C hvn", 45, { 36, 81, 84, 88 } },                // not offered for editing
        { am, "F#", 43, { 42, 81, 84, 88 } },                   // a bare note name changes the bass only
        { am, "F#", 0, { 6, 81, 84, 88 } },
        { am, "f#", 45, am },
        { am, "Something else", 45, am },
        { { 45 }, "Chord one octave up", 45, { 45 } },
        { { 45 }, "Invert up", 45, { 45 } },
        { { 45 }, "C major", 45, { 36, 48, 52, 55 } }, // base from the bass an octave up
        { { 45 }, "F#", 45, { 45 } },                  // a bass alone keeps its note
        { {}, "Invert up", 45, {} },
        // At the ends of the range notes stay at the end instead of wrapping round into the bass.
        { { 3, 10 }, "Bass note one octave down", 45, { 0, 10 } },
        { { 125, 126 }, "Bass note one octave up", 45, { 126, 127 } },
        { { 100, 120, 124, 127 }, "Chord one octave up", 45, { 100, 127 } },
        { { 40, 121, 124 }, "B maj7", 45, { 47, 127 } },
        { { 5, 8, 9 }, "Chord one octave down", 45, { 0, 5 } },
    };
    // Both sides pass through textOf, so only the set of notes matters; a failure names the
    // command and the input notes.
    for (const auto& c : cases)
        EXPECT_EQ (textOf (editChordNotes (c.notes, c.command, c.averageBass)), textOf (c.expected))
            << c.command << " on " << textOf (c.notes);
}

TEST_F (ChordEditsTest, ChordEditChangesTheChordAtTheClickAndPlacesItsOctave)
{
    loadTwoBars();
    // Taken before any edit, so the end of the test can show that the first part never changes.
    const auto original = describeChords (progression.getOriginalNotes());
    MessageRecorder recorder (progression);

    // After the edit every chord's upper notes drop by the two octaves they were raised by.
    progression.applyChordEdit ("Invert up", 0.75);
    EXPECT_EQ (describeChords (progression.getCurrentNotes()), juce::StringArray ("0-384: 48 60 64 67", "384-768: 45 60 64 69"));
    // take() returns the messages recorded since the recorder was made, so exactly one partial
    // update is expected for this edit.
    EXPECT_EQ (recorder.take(), juce::StringArray ("cpmChordProgressionUpdatePartial"));

    // Reloading restores the voicing, so "A m7" works on the same chord as the inversion did and
    // adds 67 on top.
    loadTwoBars();
    progression.applyChordEdit ("A m7", 0.75);
    EXPECT_EQ (describeChords (progression.getCurrentNotes()),
               juce::StringArray ("0-384: 48 60 64 67", "384-768: 45 57 60 64 67"));

    // Fewer notes: the surplus ones go; the root goes into the bass.
    progression.applyChordEdit ("C major", 1.0);
    EXPECT_EQ (describeChords (progression.getCurrentNotes()), juce::StringArray ("0-384: 48 60 64 67", "384-768: 36 48 52 55"));

    // Position 0.0 picks the first chord, and a bare note name changes only its bass, from 48 down
    // to 43.
    progression.applyChordEdit ("G", 0.0);
    EXPECT_EQ (describeChords (progression.getCurrentNotes()), juce::StringArray ("0-384: 43 60 64 67", "384-768: 36 48 52 55"));

    // Only CURRENT changes; the player gets the new one.
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), original);
    // Track 0 of the player's sequence must hold the same chords as the current notes.
    EXPECT_EQ (describeChords (*progression.getCurrentSequence().getTrack (0)), describeChords (progression.getCurrentNotes()));
    EXPECT_EQ (progression.getCurrentSequence().getTimeFormat(), 96);
}

TEST_F (ChordEditsTest, EditOfAChordAtTheTopOfTheRangeKeepsItsBass)
{
    // The first part is a single note 60. The second puts the upper notes near the top of the
    // range, so each raising command runs into 127.
    progression.setFromCpsText (section ({ { 0, 384, { 60 } } }) + "^" + section ({ { 0, 384, { 45, 110, 115, 119 } } }), false);
    for (const auto* command : { "Chord one octave up", "Invert up", "Chord one octave up" })
    {
        progression.applyChordEdit (command, 0.5);
        const auto shapes = shapesOf (progression.getCurrentNotes());
        ASSERT_EQ (shapes.size(), 1u) << command;
        EXPECT_EQ (shapes.begin()->second.bass, 45) << command;
    }
}

TEST_F (ChordEditsTest, TransposeMovesCurrentAndTheScaleRoot)
{
    progression.setFromCpsText (
        section ({ { 0, 384, { 36, 60, 64, 67 } } }) + "^" + section ({ { 0, 384, { 48, 60, 64, 120 } } }), false);
    const auto original = describeChords (progression.getOriginalNotes());
    MessageRecorder recorder (progression);

    // One semitone down shifts every note, 120 to 119 included, and moves the scale root from C to
    // B.
    progression.applyTransposeAction ("Transpose all notes one semitone down");
    EXPECT_EQ (describeChords (progression.getCurrentNotes()), juce::StringArray ("0-384: 47 59 63 119"));
    EXPECT_EQ (generator.getScaleModel().getDisplayName(), "B Major");

    for (int i = 0; i < 13; ++i)
        progression.applyTransposeAction ("Transpose all notes one semitone up");
    EXPECT_EQ (describeChords (progression.getCurrentNotes()), juce::StringArray ("0-384: 60 72 76 127"));
    EXPECT_EQ (generator.getScaleModel().getDisplayName(), "C Major");

    progression.applyTransposeAction ("Transpose nothing");
    EXPECT_EQ (describeChords (progression.getCurrentNotes()), juce::StringArray ("0-384: 60 72 76 127"));
    EXPECT_EQ (describeChords (progression.getOriginalNotes()), original);
    // Fifteen calls were made, one down, thirteen up and "Transpose nothing", and each produced
    // one update.
    EXPECT_EQ (recorder.count ("cpmChordProgressionUpdate"), 15);
}

TEST_F (ChordEditsTest, TransformActionNamesAreSortedWithOriginalFirst)
{
    EXPECT_EQ (progression.getTransformActionNames(), juce::StringArray ("Original", "Open chords", "Smooth player"));

    // Each entry here is a name, " = ", then an action text, separated by ";". A new model reads
    // the entries and puts "original" first even though it is listed last and written in lower
    // case.
    pluginModel.setStringVariable ("chordTransformActions", "b = 1,0,0,0,0,0,0_;A = 2,0,0,0,0,0,0_;original = 0,0,0,0,0,0,0_");
    ChordProgressionModel other (generator);
    EXPECT_EQ (other.getTransformActionNames(), juce::StringArray ("original", "A", "b"));
}

// Any sequence of edits keeps a well-formed progression: every note paired and inside 0 … 127,
// no note twice in a chord, the length kept and the number of chords never growing. Chords other
// than the edited one keep their bass and move their upper notes only together with all others,
// by whole octaves; inverting up or raising the chord keeps the edited chord's bass too.
TEST_F (ChordEditsTest, ThousandRandomEditsKeepTheProgressionWellFormed)
{
    const juce::StringArray modify{ "Bass note one octave up", "Bass note one octave down", "Invert up", "Invert down",
                                    "Chord one octave up",     "Chord one octave down" };
    juce::StringArray chordCommands{ "C nonsense", "nonsense", "C hvn" };
    for (const auto& name : noteNames())
        for (const auto& type : ScaleModel::getBaseChordTypes())
            chordCommands.add (name + " " + type.name);
    const juce::StringArray transpose{ "Transpose all notes one semitone up", "Transpose all notes one semitone down" };
    // modify is listed twice, so two of the five picks on average are modify commands.
    const juce::StringArray* kinds[] = { &modify, &modify, &chordCommands, &noteNames(), &transpose };

    // Four bars, the last chord high up.
    const auto chords = section ({ { 0, 384, { 48, 60, 64, 67 } },
                                   { 384, 768, { 45, 57, 60, 64 } },
                                   { 768, 1152, { 41, 57, 60, 65 } },
                                   { 1152, 1536, { 43, 100, 112, 119 } } });
    progression.setFromCpsText (chords + "^" + chords, false);
    const double length = progression.getCurrentNotes().getEndTime();
    const size_t chordCount = shapesOf (progression.getCurrentNotes()).size();

    // A fixed seed makes the thousand steps the same on every run, so a failure can be reproduced
    // from its trace.
    juce::Random random (12);
    int chordsCompared = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const auto& kind = *kinds[random.nextInt (5)];
        const auto command = kind[random.nextInt (kind.size())];
        // About one position in twenty falls outside 0 … 1, at -0.5 or 1.5, which tests how
        // positions are limited.
        const double position = random.nextInt (20) == 0 ? (random.nextBool() ? -0.5 : 1.5) : random.nextDouble();
        const auto before = shapesOf (progression.getCurrentNotes());

        const bool transposes = command.contains ("all notes");
        if (transposes)
            progression.applyTransposeAction (command);
        else
            progression.applyChordEdit (command, position);
        SCOPED_TRACE (juce::String (i) + ": " + command + " at " + juce::String (position));

        const auto& notes = progression.getCurrentNotes();
        std::map<int, juce::Array<int>> chordNotes;
        for (const auto* holder : notes)
        {
            const auto* raw = holder->message.getRawData();
            // For note-on and note-off events the second byte is the note number, so every event
            // must stay at or below 127.
            ASSERT_LE (raw[1], 127);
            if (! holder->message.isNoteOn())
                continue;
            ASSERT_NE (holder->noteOffObject, nullptr);
            ASSERT_GT (holder->noteOffObject->message.getTimeStamp(), holder->message.getTimeStamp());
            auto& chord = chordNotes[(int)holder->message.getTimeStamp()];
            ASSERT_FALSE (chord.contains (holder->message.getNoteNumber()));
            chord.add (holder->message.getNoteNumber());
        }
        ASSERT_EQ (notes.getEndTime(), length);
        ASSERT_LE (chordNotes.size(), chordCount);
        if (transposes)
            continue;

        // The edited chord is the last one starting at or before the click.
        const double tick = (length - 1.0) * juce::jlimit (0.0, 1.0, position);
        int edited = -1;
        for (const auto& entry : before)
            if (entry.first <= tick)
                edited = entry.first;

        // A single offset covers every chord that was not edited in this step, so they must all
        // have moved by the same amount.
        std::optional<int> offset;
        for (const auto& [start, shape] : shapesOf (notes))
        {
            const auto found = before.find (start);
            if (found == before.end())
                continue;
            const auto& old = found->second;
            if (start == edited)
            {
                if (command == "Invert up" || command == "Chord one octave up")
                {
                    ASSERT_EQ (shape.bass, old.bass);
                }
                continue;
            }
            ASSERT_EQ (shape.bass, old.bass) << "chord at " << start;
            ASSERT_EQ (shape.upper.size(), old.upper.size()) << "chord at " << start;
            for (int k = 0; k < shape.upper.size(); ++k)
            {
                const int moved = shape.upper[k] - old.upper[k];
                // A difference that is a multiple of 12 means the note moved only by whole
                // octaves.
                ASSERT_EQ (moved % 12, 0) << "chord at " << start;
                if (! offset)
                    offset = moved;
                ASSERT_EQ (moved, *offset) << "chord at " << start;
            }
            ++chordsCompared;
        }
    }
    // More than a thousand comparisons over a thousand steps shows the checks on unedited chords
    // actually ran, rather than being skipped by transpositions or changed start ticks.
    EXPECT_GT (chordsCompared, 1000);
}
