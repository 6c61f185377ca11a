/*
 * Tests the steps a definition line drives in ChordProgressionGenerator: keys and scales, bar and
 * chord counts, harmonic rhythm, the bass-note sources, chords from bass notes, and scale locking.
 * GeneratorRun makes a generator over its own ScaleModel with two randoms: the main one replays
 * scripted draws before its seed, and a separate bass random is seeded 1000 higher. Tests either
 * feed whole definitions line by line through applyLine or call one step directly and inspect the
 * run state. startsFor gives the chord starts one bars-and-chords line and one rhythm style
 * produce in C major.
 */
#include "harmony/ChordProgressionGenerator.h"
#include "harmony/ScaleModel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Ints = juce::Array<int>;

/** A generator over its own scale, with scripted draws followed by seeded ones. */
struct GeneratorRun
{
    // An empty key or scale name leaves the ScaleModel at its defaults, so applied definition
    // lines can set them.
    GeneratorRun (const juce::String& key, const juce::String& scaleName, std::vector<int> draws = {}, bool lock = false,
                  juce::int64 seed = 1)
        : random (std::move (draws), seed),
          bassRandom (seed + 1000)
    {
        if (key.isNotEmpty())
            scale.setRootNoteByName (key);
        if (scaleName.isNotEmpty())
            scale.setScaleByName (scaleName);
        // lock is passed through, so a run can be built with the scale locked. The generator is
        // declared last and is therefore destroyed before the scale and randoms it uses.
        generator = std::make_unique<ChordProgressionGenerator> (scale, lock, random, &bassRandom);
    }

    GeneratorRunState& state() { return generator->state; }

    ScaleModel scale;
    GeneratorRandom random;
    GeneratorRandom bassRandom;
    std::unique_ptr<ChordProgressionGenerator> generator;
};

Ints startsFor (int bars, int chords, const juce::String& style, juce::int64 seed = 1)
{
    GeneratorRun run ("C", "Major", {}, false, seed);
    // The rhythm step reads the bar and chord counts set by the previous call, so the two calls
    // must come in this order.
    run.generator->applyBarsAndChords (juce::String (bars) + ", " + juce::String (chords));
    run.generator->applyRhythm (style);
    return run.state().chordStarts;
}
} // namespace

TEST (ChordProgressionGenerator, OneAlternativePerLineDefinition)
{
    GeneratorDefinitions definitions;
    definitions.addDefinition ("tmp",
                               { "Name: example", "Key: A", "Scale: Minor", "Bars and Chords Amount: 4, 4",
                                 "Harmonic Rhythm Style: Straight", "Bass Notes: From Chordlist Trance" },
                               true);
    // Draws: bass reference, five lines, two rhythm masks, trance mode (repeat), pattern 1.
    GeneratorRun run ("", "", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    for (const auto& line : *definitions.findDefinition ("example"))
        run.generator->applyLine (line);
    // The definition's Key and Scale lines set the run's scale to A minor, with A as pitch class
    // 9.
    EXPECT_EQ (run.scale.getRootNote(), 9);
    EXPECT_EQ (run.scale.getScaleName(), "Minor");
    EXPECT_EQ (run.state().bassReference, 45);
    // Straight rhythm puts one chord per bar, one tick after each bar line of 384 ticks.
    EXPECT_EQ (run.state().chordStarts, Ints ({ 1, 385, 769, 1153 }));
    EXPECT_EQ (run.state().bassNotes, Ints ({ 45, 43, 38, 40 })); // degrees 0, -1, -4, -3 in A minor

    // Across 200 seeds the trance bass stays between 36 and 53.
    for (juce::int64 seed = 0; seed < 200; ++seed)
    {
        GeneratorRun seeded ("", "", {}, false, seed);
        for (const auto& line : *definitions.findDefinition ("example"))
            seeded.generator->applyLine (line);
        const auto& bass = seeded.state().bassNotes;
        ASSERT_EQ (bass.size(), 4);
        for (int note : bass)
        {
            EXPECT_GE (note, 36);
            EXPECT_LE (note, 53);
        }
    }
}

TEST (ChordProgressionGenerator, RhythmStarts)
{
    EXPECT_EQ (startsFor (4, 4, "Straight"), Ints ({ 1, 385, 769, 1153 }));
    EXPECT_EQ (startsFor (8, 8, "straight"), Ints ({ 1, 385, 769, 1153, 1537, 1921, 2305, 2689 }));
    // One bar with three chords: a half bar and then two quarters, 0, 192 = 384 / 2, and 288 = 192
    // + 96.
    EXPECT_EQ (startsFor (1, 3, "straight"), Ints ({ 0, 192, 288 }));
    // Zero bars gives no starts at all.
    EXPECT_EQ (startsFor (0, 4, "straight"), Ints());
    EXPECT_EQ (startsFor (2, 13, "straight"), Ints()); // no mask for 13 chords: spaced evenly on output

    for (juce::int64 seed = 0; seed < 50; ++seed)
    {
        const auto three = startsFor (3, 3, "straight", seed);
        ASSERT_EQ (three.size(), 3);
        // With three bars of three chords, the last start still falls before tick 768.
        EXPECT_LT (three.getLast(), 768);

        const auto loose = startsFor (8, 8, "loose", seed);
        ASSERT_EQ (loose.size(), 8);
        for (int i = 2; i < 8; ++i)
            EXPECT_EQ (loose[i], loose[i - 2] + 768) << "pairs share one mask";

        const auto four = startsFor (4, 6, "loose", seed);
        EXPECT_EQ (four.size(), 6);
    }
}

TEST (ChordProgressionGenerator, GeneratedBassFollowsTheSuccessorTable)
{
    // Row d lists the degrees allowed after degree d, as in 2 followed only by 5 and 4 only by 0.
    const std::vector<std::vector<int>> forward{ { 1, 2, 3, 4, 5, 6 }, { 4, 6 }, { 5 }, { 4, 6 }, { 0 }, { 1, 3 }, { 0, 2 } };
    // Row d lists the degrees allowed before degree d, for a line built backward from the last
    // chord.
    const std::vector<std::vector<int>> backward{ { 4, 6 }, { 0, 5 }, { 0, 6 }, { 0, 5 }, { 0, 1, 3 }, { 0, 2 }, { 0, 1, 3 } };
    bool sawForward = false, sawBackward = false;
    for (juce::int64 seed = 0; seed < 100; ++seed)
    {
        GeneratorRun run ("C", "Major", {}, false, seed);
        run.state().chordCount = 6;
        run.generator->applyBassNotes ("Generated");
        const auto& bass = run.state().bassNotes;
        ASSERT_EQ (bass.size(), 6);
        const auto pitches = run.scale.getScalePitches();
        std::vector<int> degrees;
        for (int note : bass)
            degrees.push_back (pitches.indexOf (note - 36));
        auto allowed = [&] (const std::vector<std::vector<int>>& table, int from, int to)
        {
            const auto& row = table[(size_t)from];
            return std::find (row.begin(), row.end(), to) != row.end();
        };
        // A forward line must start on the root and a backward one must end on it.
        bool forwardOk = degrees.front() == 0, backwardOk = degrees.back() == 0;
        for (size_t i = 1; i < degrees.size(); ++i)
        {
            forwardOk = forwardOk && allowed (forward, degrees[i - 1], degrees[i]);
            backwardOk = backwardOk && allowed (backward, degrees[i], degrees[i - 1]);
        }
        EXPECT_TRUE (forwardOk || backwardOk) << seed;
        // Counts a seed only when it fits one table and not the other, so both directions are
        // shown to occur.
        sawForward = sawForward || (forwardOk && ! backwardOk);
        sawBackward = sawBackward || (backwardOk && ! forwardOk);
    }
    EXPECT_TRUE (sawForward);
    EXPECT_TRUE (sawBackward);
    // A degree outside 0 to 6 falls back to 0, in both directions.
    EXPECT_EQ (pickNextBassDegree (7, false), 0);
    EXPECT_EQ (pickNextBassDegree (-1, true), 0);
    // Row 2 of the forward table has the single successor 5.
    EXPECT_EQ (pickNextBassDegree (2, false), 5);
}

TEST (ChordProgressionGenerator, TranceDegreesInAFiveNoteScale)
{
    // Repeat mode (draw 0), pattern 34: 0, -3, -2, -2, 0, -5, -2, -2.
    GeneratorRun run ("C", "Minor Pentatonic", { 0, 0, 33 });
    run.state().chordCount = 8;
    run.generator->applyBassNotes ("from chordlist trance");
    const auto p = run.scale.getScalePitches();
    // Degree 0 sits at 36, and a negative degree d is read an octave lower from the five-note
    // scale, p[5 + d] + 24: -3 gives p[2] + 24 and -5 gives p[0] + 24.
    EXPECT_EQ (run.state().bassNotes, Ints ({ 36, p[2] + 24, p[3] + 24, p[3] + 24, 36, p[0] + 24, p[3] + 24, p[3] + 24 }));

    GeneratorRun unknown ("C", "Major");
    // An unknown chordlist name leaves the bass notes empty.
    unknown.generator->applyBassNotes ("from chordlist house");
    EXPECT_TRUE (unknown.state().bassNotes.isEmpty());
}

TEST (ChordProgressionGenerator, VellicorListTakesItsDigits)
{
    // List B (draw 1), entry 0 "45341230": the last six digits.
    GeneratorRun six ("C", "Major", { 0, 1, 0 });
    six.state().chordCount = 6;
    six.generator->applyBassNotes ("From Vellicor Chordlist");
    const auto p = six.scale.getScalePitches();
    // Each digit is a scale degree placed at p[digit] + 36, so 3, 4, 1, 2, 3, 0 give this line.
    EXPECT_EQ (six.state().bassNotes, Ints ({ p[3] + 36, p[4] + 36, p[1] + 36, p[2] + 36, p[3] + 36, p[0] + 36 }));

    GeneratorRun ten ("C", "Major", { 0, 0, 0 });
    ten.state().chordCount = 10;
    ten.generator->applyBassNotes ("from vellicor chordlist");
    // Entries hold eight digits, so asking for ten chords lowers the chord count to eight.
    EXPECT_EQ (ten.state().chordCount, 8);
    EXPECT_EQ (ten.state().bassNotes.size(), 8);
    EXPECT_EQ (ten.state().bassNotes[0], 36); // "04535353"
}

TEST (ChordProgressionGenerator, ScaleLockKeepsTheLockedScale)
{
    GeneratorDefinitions definitions;
    // Alternatives in a line are split by |, and one of them is chosen for each run.
    definitions.addDefinition ("tmp",
                               { "Name: g", "Scale: Minor | Minor | Minor | Major", "Key: A | E", "Bars and Chords Amount: 4, 4",
                                 "Bass Notes: generated", "Chords from Bass Notes: standard3" },
                               true);
    definitions.addDefinition ("tmp", { "Name: empty", "Scale: Minor | Major", "Bass Notes: generated" }, true);

    for (const auto& locked :
         { "Blues", "Dorian", "Minor", "Major", "Chromatic", "Melodic Minor", "Locrian", "User defined", "Minor Pentatonic" })
        for (juce::int64 seed = 0; seed < 40; ++seed)
        {
            ScaleModel scale;
            scale.setRootNote (2);
            scale.setScaleByName (locked);
            // The user-defined scale needs its own note jumps, which the lock must also keep.
            if (juce::String (locked) == "User defined")
                scale.setNoteJumpsFromText ("0313113");
            // The jumps are saved before the run and compared after it, so a locked scale keeps
            // its steps as well as its name and root.
            const auto steps = scale.getNoteJumps();
            GeneratorRandom random (seed);
            juce::MidiFile file;
            juce::MidiMessageSequence sequence;
            ASSERT_TRUE (generateChordProgression (definitions, "g", file, sequence, scale, true, &random));
            EXPECT_EQ (scale.getScaleName(), locked);
            EXPECT_EQ (scale.getRootNote(), 2);
            EXPECT_EQ (scale.getNoteJumps(), steps);
        }

    // The substitute stays when the run writes nothing.
    ScaleModel scale;
    scale.setScaleByName ("Blues");
    juce::MidiFile file;
    juce::MidiMessageSequence sequence;
    GeneratorRandom random (3);
    // The empty definition has no bar and chord counts and writes nothing, so the call fails. The
    // Minor that stood in for the locked Blues is expected to remain.
    EXPECT_FALSE (generateChordProgression (definitions, "empty", file, sequence, scale, true, &random));
    EXPECT_EQ (scale.getScaleName(), "Minor");
}

TEST (ChordProgressionGenerator, ScaleLockRewritesTheScaleLine)
{
    const juce::StringArray line{ "Scale", "Minor", "Minor", "Minor", "Major" };
    struct Case
    {
        const char* current;
        juce::StringArray expected;
        const char* locked;
    };
    // A current scale found among the alternatives, or Dorian and Harmonic Minor, becomes the only
    // one. Blues and Mixolydian Pentatonic are replaced by Minor and Mixolydian, with the locked
    // name given back in locked. Locrian leaves the line unchanged.
    for (const auto& c :
         { Case{ "Major", { "Scale", "Major" }, "" }, Case{ "Dorian", { "Scale", "Dorian" }, "" },
           Case{ "Harmonic Minor", { "Scale", "Harmonic Minor" }, "" }, Case{ "Blues", { "Scale", "Minor" }, "Blues" },
           Case{ "Mixolydian Pentatonic", { "Scale", "Mixolydian" }, "Mixolydian Pentatonic" }, Case{ "Locrian", line, "" } })
    {
        juce::String locked;
        EXPECT_EQ (ChordProgressionGenerator::lockScaleLine (line, c.current, locked), c.expected) << c.current;
        EXPECT_EQ (locked, c.locked) << c.current;
    }
    juce::String locked;
    const juce::StringArray other{ "Scale", "Dorian" };
    // When the line has no Minor to stand in for Blues, it is returned as it is, and locked stays
    // empty.
    EXPECT_EQ (ChordProgressionGenerator::lockScaleLine (other, "Blues", locked), other);
    EXPECT_EQ (locked, "");
}

TEST (ChordProgressionGenerator, ChordsFromBassNotes)
{
    struct Case
    {
        const char* style;
        int bass;
        Ints chord;
    };
    // In-scale basses get scale chords above them: 36 gives 60, 64, 67 and 38 gives 62, 65, 69.
    // The out-of-scale 37 and an unknown style both fall back to a minor triad one octave above
    // the bass, 37 + 12 = 49, 52, 56. Style names are trimmed and compared without case.
    for (const auto& c : { Case{ "houseminor7", 45, { 57, 60, 64, 67 } }, Case{ "standard3", 36, { 60, 64, 67 } },
                           Case{ "standard3", 38, { 62, 65, 69 } }, Case{ "standard3", 37, { 49, 52, 56 } },
                           Case{ " Standard3 ", 40, { 64, 67, 71 } }, Case{ "no such style", 36, { 48, 51, 55 } } })
    {
        GeneratorRun run ("C", "Major", { 0, 0 });
        run.state().bassNotes = { c.bass };
        run.generator->applyChordsFromBassNotes (c.style);
        ASSERT_EQ (run.state().chords.size(), 1u);
        EXPECT_EQ (run.state().chords[0], c.chord) << c.style << " " << c.bass;
    }
}

TEST (ChordProgressionGenerator, RepeatedBassAndLateBarsAreRandomised)
{
    for (juce::int64 seed = 0; seed < 50; ++seed)
    {
        GeneratorRun run ("C", "Major", {}, false, seed);
        run.state().bassNotes = { 36, 36 };
        run.state().chordStarts = { 1, 385 };
        // Two equal basses in a row must not produce the same chord twice.
        run.generator->applyChordsFromBassNotes ("trance1");
        ASSERT_EQ (run.state().chords.size(), 2u);
        auto a = run.state().chords[0], b = run.state().chords[1];
        // Sorting compares the two chords as sets of notes, so a mere revoicing counts as the same
        // chord.
        a.sort();
        b.sort();
        EXPECT_NE (a, b) << seed;
    }

    // Bars 7 and 8 are drawn from the wider pool: with standard3 the pool of degree 0 is the
    // major triad only, so a scripted draw past it shows which chords were randomised.
    GeneratorRun run ("C", "Major", { 0, 0, 0, 0, 0, 0, 1, 1 });
    run.generator->applyModify ("Randomize chords starting from Bar 7");
    run.state().bassNotes = { 36, 38, 40, 41, 43, 45, 36, 38 };
    run.state().chordStarts = { 1, 385, 769, 1153, 1537, 1921, 2305, 2689 };
    run.generator->applyChordsFromBassNotes ("nicestandard3");
    // The modify line stores bar 7 as the first randomised bar.
    EXPECT_EQ (run.state().randomizeFromBar, 7);
    EXPECT_EQ (run.state().chords[0], Ints ({ 60, 64, 67 }));
    EXPECT_NE (run.state().chords[6], Ints ({ 60, 64, 67 })) << "a randomised chord differs from the one used";
    EXPECT_NE (run.state().chords[7], run.state().chords[1]);
}
