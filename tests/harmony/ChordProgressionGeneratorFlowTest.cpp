/*
 * Tests the flow, modify and output steps of ChordProgressionGenerator by editing its public run
 * state directly and comparing it after each call. Flow builds an A minor scale, a GeneratorRandom
 * that returns the scripted draws before the seeded ones, and a generator over both. Each step is
 * driven by the text of a definition line passed to applyModify or applyFlow. Output tests write
 * MIDI and read it back with chordsOf, which groups note-ons by start tick, so the bass and upper
 * notes of every written chord can be checked.
 */
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionGenerator.h"
#include "harmony/ChordProgressionModel.h"
#include "harmony/ScaleModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using Ints = juce::Array<int>;

// Holds one generator in A minor. The generator is declared last, so it is destroyed before the
// scale and random it was built over.
struct Flow
{
    explicit Flow (std::vector<int> draws = {}, juce::int64 seed = 1)
        : random (std::move (draws), seed)
    {
        // Pitch class 9 is A, so with the Minor scale every expected note below is read in A
        // minor.
        scale.setRootNote (9);
        scale.setScaleByName ("Minor");
        // The false argument leaves the scale unlocked, so steps that set a key or scale may
        // change it.
        generator = std::make_unique<ChordProgressionGenerator> (scale, false, random);
    }

    // Gives tests write access to the generator's run state, so they can set bars, starts, basses
    // and chords without going through definition lines.
    GeneratorRunState& state() { return generator->state; }

    /** Four bars, chords at the given starts over the given bass notes. */
    void fourChords (Ints starts)
    {
        state().barCount = 4;
        // Four bars of 384 ticks each give 1536.
        state().lengthTicks = 1536;
        state().chordCount = 4;
        state().chordStarts = starts;
        // The basses A, F, C, G carry the triads A minor, F, C and G listed on the next line, one
        // chord per bar.
        state().bassNotes = { 45, 41, 36, 43 };
        state().chords = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } };
    }

    ScaleModel scale;
    GeneratorRandom random;
    std::unique_ptr<ChordProgressionGenerator> generator;
};

struct SoundingChord
{
    // -1 marks a chord whose first note-on has not been seen yet, since no MIDI note is negative.
    int bass = -1;
    std::vector<int> notes;
};

/** The chords of a written sequence by start tick: the bass is each chord's first note-on. */
std::map<int, SoundingChord> chordsOf (const juce::MidiMessageSequence& sequence)
{
    // std::map keeps the chords in tick order, and operator[] creates an entry the first time a
    // start tick appears.
    std::map<int, SoundingChord> chords;
    for (const auto* event : sequence)
        if (event->message.isNoteOn())
        {
            auto& chord = chords[(int)event->message.getTimeStamp()];
            // Relies on the sequence listing each chord's bass before its other notes at the same
            // tick; a later note at that tick goes into notes.
            if (chord.bass < 0)
                chord.bass = event->message.getNoteNumber();
            else
                chord.notes.push_back (event->message.getNoteNumber());
        }
    return chords;
}
} // namespace

TEST (ChordProgressionGeneratorFlow, WrappedBassFoldsAroundTheReference)
{
    // The bass is folded toward a reference of 45: 52 and 64 come down one and two octaves to 40,
    // while 51 and 30 stay where they are.
    Flow flow;
    flow.state().bassReference = 45;
    flow.state().bassNotes = { 52, 51, 64, 30 };
    flow.generator->applyFlow ("Wrapped Bass");
    EXPECT_EQ (flow.state().bassNotes, Ints ({ 40, 51, 40, 30 }));
}

TEST (ChordProgressionGeneratorFlow, PassingChordsGoToEvenlySpreadPlaces)
{
    // Three scripted zero draws make every choice that follows take the first option.
    Flow flow ({ 0, 0, 0 });
    flow.fourChords ({ 1, 385, 769, 1153 });
    // Removing every passing-chord algorithm and then adding only the test one makes each passing
    // chord a copy of the previous chord two octaves up, over that chord's bass.
    flow.generator->applyModify ("Remove passing chords algorithm (all)");
    flow.generator->applyModify ("Add passing chords algorithm (test)");
    flow.generator->applyFlow ("Add passing chords (2)");
    // Each passing chord starts 97 ticks before the next start or before the end: 769 - 97 = 672
    // and 1536 - 97 = 1439. The two chords are spread so that one lands in each half of the four
    // chords.
    EXPECT_EQ (flow.state().chordStarts, Ints ({ 1, 385, 672, 769, 1153, 1439 }));
    EXPECT_EQ (flow.state().chordCount, 6);
    ASSERT_EQ (flow.state().chords.size(), 6u);
    EXPECT_EQ (flow.state().chords[2], Ints ({ 77, 81, 84 })); // the chord before, two octaves up
    EXPECT_EQ (flow.state().bassNotes[2], 41);
    EXPECT_EQ (flow.state().chords[5], Ints ({ 79, 83, 86 }));
    EXPECT_EQ (flow.state().bassNotes[5], 43);

    // With every algorithm removed, neither two nor zero passing chords adds anything, so the four
    // starts stay.
    Flow none;
    none.fourChords ({ 1, 385, 769, 1153 });
    none.generator->applyModify ("Remove passing chords algorithm (all)");
    none.generator->applyFlow ("Add passing chords (2)");
    none.generator->applyFlow ("Add passing chords (0)");
    EXPECT_EQ (none.state().chordStarts.size(), 4);
}

TEST (ChordProgressionGeneratorFlow, PassingChordAlgorithms)
{
    struct Case
    {
        const char* algorithm;
        Ints next;
        int nextBass;
        Ints chord;
        int bass;
    };
    // The previous chord is A minor (57, 60, 64) over 45, in A minor.
    for (const auto& c :
         { Case{ "movetopnotecloser", { 55, 60, 67 }, 48, { 57, 60, 67 }, 45 },
           Case{ "movetopnotecloser", { 50, 53, 62 }, 38, { 57, 60, 62 }, 45 },
           Case{ "movetopnoteup", { 50, 53, 62 }, 38, { 57, 60, 65 }, 45 },
           Case{ "inversion", { 55, 60, 67 }, 48, { 60, 64, 69 }, 45 },
           Case{ "inversion", { 50, 53, 62 }, 38, { 52, 57, 60 }, 45 }, Case{ "bass", { 55, 60, 67 }, 48, { 57, 60, 64 }, 48 },
           Case{ "bass", { 50, 53, 62 }, 38, { 57, 60, 64 }, 36 }, // first tone below, in chord order
           Case{ "unknown", { 50, 53, 62 }, 38, { 57, 60, 64 }, 45 } })
    {
        // Two zero draws, one per random choice of the single passing chord.
        Flow flow ({ 0, 0 });
        flow.state().passingAlgorithms = { c.algorithm };
        flow.state().lengthTicks = 400; // too short for a passing chord at the end
        flow.state().chordCount = 2;
        flow.state().chordStarts = { 0, 384 };
        flow.state().bassNotes = { 45, c.nextBass };
        flow.state().chords = { { 57, 60, 64 }, c.next };
        flow.generator->applyFlow ("add passing chords (1)");
        ASSERT_EQ (flow.state().chords.size(), 3u) << c.algorithm;
        // 384 - 97 = 287, the same offset before the next chord as in the evenly spread test.
        EXPECT_EQ (flow.state().chordStarts[1], 287);
        EXPECT_EQ (flow.state().chords[1], c.chord) << c.algorithm;
        EXPECT_EQ (flow.state().bassNotes[1], c.bass) << c.algorithm;
    }
}

TEST (ChordProgressionGeneratorFlow, SusPassingChordStandsOnTheNextBass)
{
    Flow flow ({ 0, 0 });
    // sus builds a suspended chord on the next chord's bass, so either E sus2 or E sus4 is
    // accepted, compared by pitch class.
    flow.state().passingAlgorithms = { "sus" };
    flow.state().lengthTicks = 400;
    flow.state().chordStarts = { 0, 384 };
    flow.state().bassNotes = { 45, 40 };
    flow.state().chords = { { 57, 60, 64 }, { 64, 67, 71 } };
    flow.generator->applyFlow ("add passing chords (1)");
    ASSERT_EQ (flow.state().chords.size(), 3u);
    EXPECT_EQ (flow.state().bassNotes[1], 40);
    std::set<int> classes;
    for (int note : flow.state().chords[1])
        classes.insert (note % 12);
    EXPECT_TRUE (classes == std::set<int> ({ 4, 6, 11 }) || classes == std::set<int> ({ 4, 9, 11 })); // E sus2 / sus4
}

TEST (ChordProgressionGeneratorFlow, ChordMovementInvertsLaterChordsFurther)
{
    Flow flow;
    flow.fourChords ({ 0, 384, 768, 1152 });
    // Up with an amount of 2 leaves the first two chords alone. It then raises the lowest note of
    // C (48, 52, 55) an octave once, giving 52, 55, 60, and that of G (55, 59, 62) twice, giving
    // 62, 67, 71.
    flow.generator->applyFlow ("Chord movement (up, 2)");
    EXPECT_EQ (flow.state().chords[0], Ints ({ 57, 60, 64 }));
    EXPECT_EQ (flow.state().chords[1], Ints ({ 53, 57, 60 }));
    EXPECT_EQ (flow.state().chords[2], Ints ({ 52, 55, 60 }));
    EXPECT_EQ (flow.state().chords[3], Ints ({ 62, 67, 71 }));

    Flow blank;
    blank.fourChords ({ 0, 384, 768, 1152 });
    // A space before the direction, a missing amount and a sideways direction with an amount
    // beyond the int range are each expected to leave the chords as they were.
    blank.generator->applyFlow ("chord movement ( up, 2)");
    blank.generator->applyFlow ("chord movement (up)");
    blank.generator->applyFlow ("chord movement (sideways, 99999999999)");
    EXPECT_EQ (blank.state().chords[3], Ints ({ 55, 59, 62 }));
}

TEST (ChordProgressionGeneratorFlow, LeadingNoteOpenChordsAndCloseNotes)
{
    Flow lead;
    lead.fourChords ({ 0, 384, 768, 1152 });
    const auto before = lead.state().chords;
    lead.generator->applyFlow ("add leading note");
    // Starts from the first chord's notes and keeps only those found in every later chord, so what
    // remains is the note held through the whole progression.
    std::set<int> common (lead.state().chords[0].begin(), lead.state().chords[0].end());
    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto& chord = lead.state().chords[i];
        // The leading note adds at most one note to a chord, because it may already be one of the
        // chord's tones.
        EXPECT_LE (chord.size(), before[i].size() + 1);
        std::set<int> kept;
        for (int note : chord)
            if (common.count (note) > 0)
                kept.insert (note);
        common = kept;
    }
    ASSERT_FALSE (common.empty()) << "one note is added to every chord";
    // A degree of 0 or more means the common note belongs to the A minor scale.
    EXPECT_GE (lead.scale.pitchToDegree (*common.begin()), 0);

    Flow open;
    open.fourChords ({ 0, 384, 768, 1152 });
    open.generator->applyFlow ("open chords");
    // The middle note 60 is raised an octave, so A minor 57, 60, 64 opens to 57, 64, 72.
    EXPECT_EQ (open.state().chords[0], Ints ({ 57, 64, 72 }));

    Flow close;
    close.state().chordStarts = { 0, 384 };
    close.state().chords = { { 57, 60, 64 }, { 62, 65, 69 } };
    close.generator->applyFlow ("close notes");
    // D minor 62, 65, 69 is revoiced near the A minor before it: 69 drops an octave to 57.
    EXPECT_EQ (close.state().chords[1], Ints ({ 57, 62, 65 }));

    Flow nine;
    nine.state().chordStarts = { 0, 384 };
    nine.state().chords = { { 57, 60, 64 }, { 36, 38, 40, 43, 47 } };
    nine.generator->applyFlow ("close notes");
    // A five-note chord far below the previous chord is moved up two octaves as a whole, 36 + 24 =
    // 60, keeping its note order.
    EXPECT_EQ (nine.state().chords[1], Ints ({ 60, 62, 64, 67, 71 }));
}

TEST (ChordProgressionGeneratorFlow, AlwaysAscendingTopNotesRise)
{
    for (juce::int64 seed = 0; seed < 100; ++seed)
    {
        ScaleModel scale;
        GeneratorRandom random (seed);
        ChordProgressionGenerator generator (scale, false, random);
        // Each line is split like a definition line: the text before the colon, lowercased, is the
        // option, and the trimmed text after it is the value.
        for (const auto* line : { "Key: A", "Scale: Minor", "Bars and Chords Amount: 8, 8", "Harmonic Rhythm Style: straight",
                                  "Bass Notes: generated", "Chords from Bass Notes: jazzy" })
            generator.applyOption (juce::String (line).upToFirstOccurrenceOf (":", false, false).toLowerCase(),
                                   juce::String (line).fromFirstOccurrenceOf (":", false, false).trim());
        const auto before = generator.state.chords;
        generator.applyFlow ("top and bass lead always ascending");
        const auto& chords = generator.state.chords;
        for (size_t i = 1; i < chords.size(); ++i)
        {
            bool anyAbove = false;
            for (int note : before[i])
                anyAbove = anyAbove || note % 12 + 12 * ((127 - note % 12) / 12) > chords[i - 1].getLast();
            if (anyAbove)
            {
                EXPECT_GT (chords[i].getLast(), chords[i - 1].getLast()) << seed << " chord " << i;
            }
            else
            {
                EXPECT_EQ (chords[i], before[i]);
            }
        }
    }
}

TEST (ChordProgressionGeneratorFlow, OutputWritesOnlyAgreeingStateAndFoldsNotes)
{
    GeneratorDefinitions definitions;
    // A remembered name is set beforehand, to show that a failed run does not replace it.
    definitions.setRememberedName ("earlier");
    definitions.addDefinition ("tmp",
                               { "Name: broken", "Bars and Chords Amount: 2, 3", "Bass Notes: generated",
                                 "Bars and Chords Amount: 2, 2", "Chords from Bass Notes: standard3" },
                               true);
    ScaleModel scale;
    juce::MidiFile file;
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90));
    GeneratorRandom random (5);
    // Both the broken definition and a missing name must fail without touching the remembered name
    // or the one event already in the sequence.
    EXPECT_FALSE (generateChordProgression (definitions, "broken", file, sequence, scale, false, &random));
    EXPECT_FALSE (generateChordProgression (definitions, "missing", file, sequence, scale, false, &random));
    EXPECT_EQ (definitions.getRememberedName(), "earlier");
    EXPECT_EQ (sequence.getNumEvents(), 1);

    Flow flow;
    // No chord starts are given, so writeOutput spaces the two chords evenly over 768 ticks, at 0
    // and 384.
    flow.state().chordCount = 2;
    flow.state().lengthTicks = 768;
    // The bass -3 and the chord note 130 lie outside 0 to 127. They are expected to be folded by
    // an octave to 9 and 118, each at its own position in the chord.
    flow.state().bassNotes = { -3, 45 };
    flow.state().chords = { { 120, 130 }, {} };
    ASSERT_TRUE (flow.generator->writeOutput (file, sequence));
    EXPECT_EQ (file.getTimeFormat(), 96);
    EXPECT_EQ (file.getNumTracks(), 1);
    const auto chords = chordsOf (sequence);
    ASSERT_EQ (chords.size(), 2u);
    EXPECT_EQ (chords.at (0).bass, 9);
    EXPECT_EQ (chords.at (0).notes, (std::vector<int>{ 120, 118 }));
    // The second chord has no upper notes, but its bass is still written at 384.
    EXPECT_EQ (chords.at (384).bass, 45);
    // The last event lies one tick before the length of 768.
    EXPECT_EQ (sequence.getEndTime(), 767);

    Flow empty;
    empty.state().chordCount = 0;
    // Writing zero chords still succeeds, and it also removes the events the earlier write left in
    // the reused sequence.
    ASSERT_TRUE (empty.generator->writeOutput (file, sequence));
    EXPECT_EQ (sequence.getNumEvents(), 0);
}

TEST (ChordProgressionGeneratorFlow, ResetPeriodOfZeroBars)
{
    Flow flow;
    flow.fourChords ({ 1, 385, 769, 1153 });
    // A reset period of zero bars is accepted; the close notes and top-and-bass steps after it
    // must still leave all four chords.
    flow.generator->applyModify ("Reset close notes algorithm after x bars (0)");
    flow.generator->applyFlow ("close notes");
    flow.generator->applyFlow ("top and bass lead");
    EXPECT_EQ (flow.state().chords.size(), 4u);
}

TEST (ChordProgressionGeneratorFlow, FactoryGeneratorsOverManySeeds)
{
    PluginModel model;
    auto& definitions = model.getGeneratorModel().getChordProgressionModel().getGeneratorDefinitions();
    const auto names = definitions.getNames();
    // The factory set has five definitions; the ones whose names start with 8 cover eight bars,
    // the others four.
    ASSERT_EQ (names.size(), 5);
    for (const auto& name : names)
    {
        const int bars = name.startsWith ("8") ? 8 : 4;
        for (juce::int64 seed = 0; seed < 500; ++seed)
        {
            // A fresh scale for every run, because a run may set its own key and scale.
            ScaleModel scale;
            GeneratorRandom random (seed);
            // Bass choices use their own random with a different seed from the main draws.
            GeneratorRandom bassRandom (seed + 7919);
            juce::MidiFile file;
            juce::MidiMessageSequence sequence;
            // Clearing first shows that the successful run set the remembered name itself.
            definitions.clearRememberedName();
            ASSERT_TRUE (generateChordProgression (definitions, name, file, sequence, scale, false, &random, &bassRandom));
            EXPECT_EQ (definitions.getRememberedName(), name);

            const auto chords = chordsOf (sequence);
            const int count = (int)chords.size();
            if (bars == 8)
            {
                // Eight-bar definitions may add two passing chords, so 10 chords are accepted as
                // well as 8.
                EXPECT_TRUE (count == 8 || count == 10) << name << " seed " << seed << ": " << count;
            }
            else
            {
                EXPECT_EQ (count, 4) << name << " seed " << seed;
            }
            EXPECT_EQ (sequence.getEndTime(), bars * 384 - 1);

            for (const auto& [tick, chord] : chords)
            {
                const int bass = chord.bass;
                // The minor triad on the bass, the fallback chord for a bass that has no scale
                // chord, is the only place an out-of-scale note may come from, and then the bass
                // itself must be in the scale.
                const std::set<int> fallback{ bass % 12, (bass + 3) % 12, (bass + 7) % 12 };
                for (int note : chord.notes)
                {
                    ASSERT_TRUE (note >= 0 && note <= 127);
                    if (scale.pitchToDegree (note) < 0)
                    {
                        EXPECT_TRUE (fallback.count (note % 12) > 0 && scale.pitchToDegree (bass) >= 0)
                            << name << " seed " << seed << " tick " << tick << " note " << note;
                    }
                }
                EXPECT_GE (scale.pitchToDegree (bass), 0) << name << " seed " << seed;
            }
        }
    }
}
