#include "PartShape.h"
#include "PageRenderer.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
/** C - F - C - F, a bar each, in C major: the progression the shape tests play over. */
Progression shapeProgression()
{
    Progression progression;
    progression.scaleRoot = 0;
    progression.scaleNumber = 0;
    std::vector<TestNote> chords;
    for (int bar = 0; bar < 4; ++bar)
        for (auto note : bar % 2 == 0 ? std::array{ 48, 52, 55 } : std::array{ 53, 57, 60 })
            chords.push_back ({ note, bar * 384, bar * 384 + 384 });
    progression.chords = *makeMidiFile (chords).getTrack (0);
    return progression;
}

PartStatistics shapeOf (const std::vector<TestNote>& notes, double speed = 1.0)
{
    const auto progression = shapeProgression();
    RenderedPart part;
    part.chords = progression.chords;
    part.chords.updateMatchedPairs();
    part.lengthTicks = 4 * 384;
    part.speed = speed;
    part.file = makeMidiFile (notes);
    return analysePart (part, progression);
}

/** Sixteenths from the bar's start, each note given as semitones above the bar's chord root (C4 or F4). */
std::vector<TestNote> sixteenthsOver (int bar, const std::vector<int>& steps, int velocity = 100)
{
    std::vector<TestNote> notes;
    const int root = bar % 2 == 0 ? 60 : 65;
    int step = 0;
    for (auto above : steps)
    {
        notes.push_back ({ root + above, bar * 384 + step * 24, bar * 384 + step * 24 + 24, 1, velocity });
        ++step;
    }
    return notes;
}
} // namespace

// Which way the line runs inside each chord: an arpeggio that restarts from the bottom still runs
// up; one bar played top down runs down; a chord with fewer than two moves does not count.
TEST (PartShape, FollowsTheLineChordByChord)
{
    std::vector<TestNote> notes;
    for (int bar = 0; bar < 4; ++bar)
    {
        const auto figure =
            bar == 1 ? std::vector<int>{ 12, 7, 4, 0, 12, 7, 4, 0 } : std::vector<int>{ 0, 4, 7, 12, 0, 4, 7, 12 };
        if (bar == 3)
            notes.push_back ({ 65, 3 * 384, 3 * 384 + 96 });
        else
            for (const auto& n : sixteenthsOver (bar, figure))
                notes.push_back (n);
    }
    const auto stats = shapeOf (notes);
    EXPECT_EQ (stats.lineSegments, 3);
    EXPECT_EQ (stats.risingSegments, 2);
    EXPECT_EQ (stats.fallingSegments, 1);

    // Chords of several notes follow their top note: C E G rising to E G C, then to G C E.
    const auto chords = shapeOf ({ { 48, 0, 96 },
                                   { 52, 0, 96 },
                                   { 55, 0, 96 },
                                   { 52, 96, 192 },
                                   { 55, 96, 192 },
                                   { 60, 96, 192 },
                                   { 55, 192, 288 },
                                   { 60, 192, 288 },
                                   { 64, 192, 288 } });
    EXPECT_EQ (chords.lineSegments, 1);
    EXPECT_EQ (chords.risingSegments, 1);
}

// Notes a semitone from a tone of the chord they start on: F and B over C, E over F; the chords' own
// tones and the steps a whole tone from them (D and A over C, G and D over F) are fine.
TEST (PartShape, CountsNotesThatRubAgainstTheChord)
{
    EXPECT_EQ (shapeOf (sixteenthsOver (0, { 0, 2, 4, 5, 7, 9, 11, 12 })).semitoneClashes, 2);
    EXPECT_EQ (shapeOf (sixteenthsOver (1, { 0, 2, 4, 7, 9, 11 })).semitoneClashes, 1);
}

// Leaps between consecutive onsets of a part of one voice, wherever they fall; a part of several
// voices has none.
TEST (PartShape, MeasuresLeapsInsideTheFigureOfOneVoice)
{
    const auto oneVoice = shapeOf ({ { 60, 0, 24 }, { 64, 24, 48 }, { 84, 48, 72 }, { 62, 96, 120 } });
    EXPECT_EQ (oneVoice.maxFigureLeap, 22);
    EXPECT_EQ (oneVoice.firstFigureLeap, 96);
    EXPECT_EQ (oneVoice.figureLeapFrom, 84);
    EXPECT_EQ (oneVoice.figureLeapTo, 62);

    EXPECT_EQ (shapeOf ({ { 60, 0, 24 }, { 84, 0, 24 }, { 36, 96, 120 } }).maxFigureLeap, 0);
}

// Onsets on the offbeat eighth (ghost notes aside) and on a triplet grid, in the patch's own time: at
// speed 2 a run's sixteenth is the patch's eighth. Note lengths count where a note ends on its own, not where a
// chord change or the end of the run stops it; the middle velocity.
TEST (PartShape, ReadsOnsetsLengthsAndVelocitiesInThePatchsTime)
{
    const std::vector<TestNote> notes{ { 72, 24, 48, 1, 100 },    { 60, 48, 96, 1, 60 },    { 62, 144, 160, 1, 100 },
                                       { 64, 160, 192, 1, 100 },  { 67, 336, 384, 1, 100 }, { 65, 384, 480, 1, 120 },
                                       { 60, 1500, 1535, 1, 100 } };
    const auto straight = shapeOf (notes);
    EXPECT_EQ (straight.onsets, 7);
    EXPECT_EQ (straight.mainOnsets, 6);        // the note at 48 is a ghost note, at half the loudest
    EXPECT_EQ (straight.offbeatOnsets, 2);     // 144 and 336
    EXPECT_EQ (straight.tripletOnsets, 1);     // 160 (not 24 or 144, sixteenths)
    EXPECT_EQ (straight.shortestFreeNote, 16); // 144 to 160; 336 ends at the change, 1500 at the end
    EXPECT_EQ (straight.medianVelocity, 100);

    const auto doubled = shapeOf (notes, 2.0);
    EXPECT_EQ (doubled.offbeatOnsets, 1); // 24 is the patch's 48; 144 is its 288, 336 its 672
    EXPECT_EQ (doubled.tripletOnsets, 1); // 160 is its 320
    EXPECT_EQ (doubled.shortestFreeNote, 32);

    // A strummed chord is one onset, on its first note's tick: here on the offbeat.
    const auto strummed = shapeOf ({ { 60, 432, 480 }, { 64, 433, 480 }, { 67, 435, 480 }, { 72, 480, 520 } });
    EXPECT_EQ (strummed.onsets, 2);
    EXPECT_EQ (strummed.offbeatOnsets, 1);
    EXPECT_EQ (strummed.maxFigureLeap, 0); // a chord, so not one voice
}

// The rhythm's period (onsets only: other pitches in the same rhythm repeat), and the end of the
// phrase: a last bar of its own rhythm turns the phrase around, and its last beat is the fill.
TEST (PartShape, FindsTheRhythmsPeriodTheTurnAndTheFill)
{
    std::vector<TestNote> notes;
    for (int bar = 0; bar < 4; ++bar)
        for (const auto& n : sixteenthsOver (bar, { 0, -1, 4, -1, 7, -1, 4, -1, 0, -1, bar == 3 ? 12 : 4, -1, 7, -1, 4, -1 }))
            if (n.note != (bar % 2 == 0 ? 59 : 64))
                notes.push_back (n);
    const auto even = shapeOf (notes);
    EXPECT_EQ (even.rhythmBars, 1);
    EXPECT_FALSE (even.lastBarTurns);
    EXPECT_TRUE (even.fill.isEmpty());

    // The last bar ends on two sixteenths and a held note: a phrase of four bars that turns, with
    // its fill (start, length and pitch above the first note of the beat).
    notes.erase (std::remove_if (notes.begin(), notes.end(), [] (const TestNote& n) { return n.start >= 3 * 384 + 288; }),
                 notes.end());
    notes.push_back ({ 65, 3 * 384 + 288, 3 * 384 + 312 });
    notes.push_back ({ 69, 3 * 384 + 312, 3 * 384 + 336 });
    notes.push_back ({ 72, 3 * 384 + 336, 3 * 384 + 383 });
    const auto turning = shapeOf (notes);
    EXPECT_EQ (turning.phraseBars, 4);
    EXPECT_EQ (turning.rhythmBars, 4);
    EXPECT_TRUE (turning.lastBarTurns);
    EXPECT_EQ (turning.fill, "0:24:0 24:24:4 48:47:7");
}

// The bars of the progression's metre: in 3/4 the bars that start on an onset; in 6/8 also those
// whose two dotted beats are louder than every other onset of the bar; counted at speed 1 only.
TEST (PartShape, CountsDownbeatsAndDottedBeatsInTheProgressionsMetre)
{
    // Four bars of three quarters (288 ticks), one chord a bar; six eighths a bar, velocities given.
    auto metreShapeOf = [] (int numerator, int denominator, const std::vector<std::array<int, 6>>& bars, double speed)
    {
        Progression progression;
        progression.numerator = numerator, progression.denominator = denominator;
        progression.scaleRoot = 9, progression.scaleNumber = 1;
        std::vector<TestNote> chords, notes;
        for (int bar = 0; bar < 4; ++bar)
        {
            for (auto note : { 45, 57, 60, 64 })
                chords.push_back ({ note, bar * 288, bar * 288 + 288 });
            for (int eighth = 0; eighth < 6; ++eighth)
                if (const int velocity = bars[(size_t)bar % bars.size()][(size_t)eighth]; velocity > 0)
                    notes.push_back ({ 57, bar * 288 + eighth * 48, bar * 288 + eighth * 48 + 40, 1, velocity });
        }
        progression.chords = *makeMidiFile (chords).getTrack (0);
        RenderedPart part;
        part.chords = progression.chords;
        part.chords.updateMatchedPairs();
        part.lengthTicks = 4 * 288;
        part.speed = speed;
        part.file = makeMidiFile (notes);
        return analysePart (part, progression);
    };

    struct MetreCase
    {
        const char* name;
        int numerator, denominator;
        std::vector<std::array<int, 6>> bars;
        double speed;
        int metreBars, downbeats, accented;
    };
    const MetreCase cases[] = {
        { "waltz in 3/4", 3, 4, { { 100, 0, 70, 0, 70, 0 } }, 1.0, 4, 4, 0 },
        { "every other bar late in 3/4", 3, 4, { { 100, 0, 70, 0, 70, 0 }, { 0, 100, 70, 0, 70, 0 } }, 1.0, 4, 2, 0 },
        { "dotted beats loudest in 6/8", 6, 8, { { 100, 60, 70, 95, 60, 70 } }, 1.0, 4, 4, 4 },
        { "only the dotted beats in 6/8", 6, 8, { { 100, 0, 0, 90, 0, 0 } }, 1.0, 4, 4, 4 },
        { "second beat as soft as the rest in 6/8",
          6,
          8,
          { { 100, 60, 70, 95, 60, 70 }, { 100, 60, 95, 95, 60, 70 } },
          1.0,
          4,
          4,
          2 },
        { "second beat missing in 6/8", 6, 8, { { 100, 60, 70, 0, 60, 70 } }, 1.0, 4, 4, 0 },
        { "6/8 at double speed", 6, 8, { { 100, 60, 70, 95, 60, 70 } }, 2.0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto stats = metreShapeOf (c.numerator, c.denominator, c.bars, c.speed);
        EXPECT_EQ (stats.metreNumerator * 100 + stats.metreDenominator, c.numerator * 100 + c.denominator) << c.name;
        EXPECT_EQ (stats.metreBars, c.metreBars) << c.name;
        EXPECT_EQ (stats.downbeatBars, c.downbeats) << c.name;
        EXPECT_EQ (stats.accentedBeatBars, c.accented) << c.name;
    }
}

// A figure starts again on its own 4/4 bar line, which in 3/4 falls inside a chord: the line is
// read from that bar line on, so a falling figure of four quarters runs down in every chord of
// 3/4 in which it moves twice, and one running up against its name is still caught.
TEST (PartShape, ReadsTheLineFromTheFiguresOwnBarLineInsideAChordOf34)
{
    auto lineOver34 = [] (const std::array<int, 4>& figure)
    {
        Progression progression;
        progression.numerator = 3, progression.denominator = 4;
        progression.scaleRoot = 0, progression.scaleNumber = 0;
        std::vector<TestNote> chords, notes;
        for (int bar = 0; bar < 8; ++bar)
            for (auto note : bar % 2 == 0 ? std::array{ 48, 52, 55 } : std::array{ 53, 57, 60 })
                chords.push_back ({ note, bar * 288, bar * 288 + 288 });
        for (int quarter = 0; quarter < 24; ++quarter)
            notes.push_back ({ figure[(size_t)quarter % 4], quarter * 96, quarter * 96 + 90 });
        progression.chords = *makeMidiFile (chords).getTrack (0);
        RenderedPart part;
        part.chords = progression.chords;
        part.chords.updateMatchedPairs();
        part.lengthTicks = 8 * 288;
        part.file = makeMidiFile (notes);
        return analysePart (part, progression);
    };
    const auto falling = lineOver34 ({ 72, 67, 64, 60 });
    EXPECT_GT (falling.lineSegments, 0);
    EXPECT_EQ (falling.fallingSegments, falling.lineSegments);
    const auto rising = lineOver34 ({ 60, 64, 67, 72 });
    EXPECT_GT (rising.lineSegments, 0);
    EXPECT_EQ (rising.fallingSegments, 0);
    EXPECT_EQ (rising.risingSegments, rising.lineSegments);
}

// A spike: a single note of a line of one voice leaping more than an octave away and straight back,
// the next onset at most an eighth later in the patch's own time. An octave, a note held longer,
// a leap that goes on the same way and a part of several voices are none.
TEST (PartShape, FindsSingleNotesThatLeapOverAnOctaveAndStraightBack)
{
    struct SpikeCase
    {
        const char* what;
        std::vector<TestNote> notes;
        double speed;
        int spikes;
    };
    const SpikeCase cases[] = {
        { "C5 E6 C5 in sixteenths", { { 72, 0, 24 }, { 88, 24, 48 }, { 72, 48, 72 } }, 1.0, 1 },
        { "C5 E6 B4 and down again", { { 72, 0, 24 }, { 88, 24, 48 }, { 71, 48, 72 }, { 55, 72, 96 }, { 71, 96, 120 } }, 1.0, 2 },
        { "an octave", { { 72, 0, 24 }, { 84, 24, 48 }, { 72, 48, 72 } }, 1.0, 0 },
        { "the high note held a quarter", { { 72, 0, 24 }, { 88, 24, 120 }, { 72, 120, 144 } }, 1.0, 0 },
        { "a quarter of the run at half speed", { { 72, 0, 96 }, { 88, 96, 192 }, { 72, 192, 288 } }, 0.5, 1 },
        { "on up", { { 60, 0, 24 }, { 76, 24, 48 }, { 92, 48, 72 } }, 1.0, 0 },
        { "with a second voice", { { 72, 0, 24 }, { 88, 24, 48 }, { 91, 24, 48 }, { 72, 48, 72 } }, 1.0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (shapeOf (c.notes, c.speed).spikes, c.spikes) << c.what;

    const auto spike = shapeOf (cases[0].notes);
    EXPECT_EQ (spike.firstSpike, 24);
    EXPECT_EQ (spike.spikeBefore, 72);
    EXPECT_EQ (spike.spikeNote, 88);
    EXPECT_EQ (spike.spikeAfter, 72);
}

// The line's moves inside each chord and those by step (a repeated note is no move, and the move
// into a new chord does not count); gallops among the runs of four onsets; the velocities on beats
// 1 and 3 against 2 and 4; the notes at velocity 127; and the first bar's onsets with their
// velocities.
TEST (PartShape, MeasuresStepsGallopsBeatsAndTheOpeningBar)
{
    const auto line = shapeOf ({ { 60, 0, 48 },
                                 { 62, 48, 96 },
                                 { 64, 96, 144 },
                                 { 67, 144, 192 },
                                 { 65, 192, 240 },
                                 { 65, 240, 288 },
                                 { 72, 384, 432 },
                                 { 74, 432, 480 } });
    EXPECT_EQ (line.lineMoves, 5);
    EXPECT_EQ (line.stepMoves, 4); // 64 to 67 is a third

    // An eighth and two sixteenths, twice, then straight eighths.
    std::vector<TestNote> gallop;
    for (int start : { 0, 48, 72, 96, 144, 168, 192, 240, 288, 336 })
        gallop.push_back ({ 60, start, start + 20 });
    const auto galloping = shapeOf (gallop);
    EXPECT_EQ (galloping.onsetRuns, 7);
    EXPECT_EQ (galloping.gallops, 4); // from 0, 48, 96 and 144
    EXPECT_EQ (shapeOf (sixteenthsOver (0, { 0, 4, 7, 12, 7, 4, 0, 4 })).gallops, 0);

    const auto beats = shapeOf ({ { 60, 0, 90, 1, 127 },
                                  { 62, 96, 180, 1, 80 },
                                  { 64, 192, 280, 1, 110 },
                                  { 65, 288, 330, 1, 70 },
                                  { 67, 336, 380, 1, 127 },
                                  { 69, 384, 400, 1, 90 } });
    EXPECT_EQ (beats.strongBeatOnsets, 3); // 0, 192 and the next bar's 384
    EXPECT_EQ (beats.strongBeatVelocities, 127 + 110 + 90);
    EXPECT_EQ (beats.weakBeatOnsets, 2);
    EXPECT_EQ (beats.weakBeatVelocities, 80 + 70);
    EXPECT_EQ (beats.topVelocityNotes, 2);
    EXPECT_EQ (beats.opening, "0:127 96:80 192:110 288:70 336:127");
    // At double speed the patch's first bar is the run's first half bar.
    EXPECT_EQ (shapeOf ({ { 60, 0, 90 }, { 62, 96, 180 }, { 64, 192, 280 } }, 2.0).opening, "0:100 192:100");
}

// Over C, G/B, E and C in C major: notes rubbing against the chord counted over the inverted chord
// (G/B) apart from those over chords in root position; the time notes sound over the chord from
// outside the key (E major), with the time they rub against it (A against G#, held into it from G/B);
// the time the part sounds under the chord from outside the key and under those in it (the last C
// silent), and the time of its notes a semitone from the bass (B over C, C over G/B).
TEST (PartShape, CountsInversionsApartAndTimeAgainstChordsFromOutsideTheKey)
{
    Progression progression;
    progression.scaleRoot = 0;
    progression.scaleNumber = 0;
    std::vector<TestNote> chords;
    const std::array<std::array<int, 3>, 4> bars{ { { 48, 52, 55 }, { 47, 50, 55 }, { 52, 56, 59 }, { 48, 52, 55 } } };
    for (int bar = 0; bar < 4; ++bar)
        for (auto note : bars[(size_t)bar])
            chords.push_back ({ note, bar * 384, bar * 384 + 384 });
    progression.chords = *makeMidiFile (chords).getTrack (0);
    RenderedPart part;
    part.chords = progression.chords;
    part.chords.updateMatchedPairs();
    part.lengthTicks = 4 * 384;
    // C: C and B (rubs); G/B: B, C (rubs), F# (rubs), D, and A held on into E; E: E (a tone).
    part.file = makeMidiFile ({ { 48, 0, 96 },
                                { 47, 96, 192 },
                                { 47, 384, 480 },
                                { 48, 480, 576 },
                                { 54, 576, 672 },
                                { 50, 672, 768 },
                                { 52, 768, 1152 },
                                { 57, 576, 960 } });
    const auto stats = analysePart (part, progression);
    EXPECT_EQ (stats.invertedNotes, 5);
    EXPECT_EQ (stats.invertedClashes, 2);
    EXPECT_EQ (stats.rootPositionNotes, 3);
    EXPECT_EQ (stats.rootPositionClashes, 1);
    EXPECT_EQ (stats.outsideKeyTicks, 384 + 192);
    EXPECT_EQ (stats.outsideKeyClashTicks, 192);
    EXPECT_EQ (stats.chordTime.outsideKeyChords, 384);
    EXPECT_EQ (stats.chordTime.outsideKeySounding, 384);
    EXPECT_EQ (stats.chordTime.inKeyChords, 3 * 384);
    EXPECT_EQ (stats.chordTime.inKeySounding, 192 + 384); // overlapping notes count once
    EXPECT_EQ (stats.chordTime.noteTicks, 6 * 96 + 384 + 384);
    EXPECT_EQ (stats.chordTime.besideBass, 96 + 96);
    EXPECT_DOUBLE_EQ (stats.chordTime.inKeyShare(), 0.5);
}

// The interval between two notes with whole octaves taken out, either way.
TEST (PartShape, MeasuresIntervalsOctavesAside)
{
    struct Case
    {
        int a, b, expected;
    };
    for (const auto& c : { Case{ 48, 48, 0 }, Case{ 48, 60, 0 }, Case{ 48, 44, 4 }, Case{ 44, 50, 6 }, Case{ 48, 55, 5 },
                           Case{ 48, 63, 3 }, Case{ 60, 37, 1 } })
        EXPECT_EQ (intervalOctavesAside (c.a, c.b), c.expected) << c.a << " to " << c.b;
}

// A drone's voices are the lines of the pitches it plays over the key's tonic chord: each note goes
// to the voice of the pitch played at its start (the nearest in pitch of those sounding, else of the
// last ones before it), and only consecutive notes of one voice are measured, octaves aside. Bars of
// 384 ticks; the pitches of its own are held, or pulse in turn.
TEST (PartShape, MeasuresTheLeapsOfEachVoiceOfADrone)
{
    // Two voices an octave apart: C2 held, C3 struck every beat; both move in each bar.
    auto octaveDrone = [] (const std::vector<int>& bars)
    {
        std::vector<TestNote> notes;
        for (size_t bar = 0; bar < bars.size(); ++bar)
        {
            const int start = (int)bar * 384;
            notes.push_back ({ bars[bar], start, start + 384 });
            for (int beat = 0; beat < 4; ++beat)
                notes.push_back ({ bars[bar] + 12, start + beat * 96, start + beat * 96 + 72 });
        }
        return notes;
    };
    // The tonic C3 on the beat and the fifth G2 on the offbeat eighth, a sixteenth each.
    auto pulse = [] (const std::vector<int>& tonics, const std::vector<int>& fifths)
    {
        std::vector<TestNote> notes;
        for (size_t beat = 0; beat < tonics.size(); ++beat)
        {
            notes.push_back ({ tonics[beat], (int)beat * 96, (int)beat * 96 + 24 });
            notes.push_back ({ fifths[beat], (int)beat * 96 + 48, (int)beat * 96 + 72 });
        }
        return notes;
    };
    struct Case
    {
        const char* what;
        std::vector<TestNote> own, notes;
        int leap, tick, from, to;
    };
    const Case cases[] = {
        { "C, G#, D: a tritone from G# to D", octaveDrone ({ 36, 36, 36, 36 }), octaveDrone ({ 36, 32, 38, 36 }), 6, 768, 32,
          38 },
        { "C, G#, G, C: a fourth back up to C", octaveDrone ({ 36, 36, 36, 36 }), octaveDrone ({ 36, 32, 31, 36 }), 5, 1152, 31,
          36 },
        { "the tonic to F#2 while the fifth stays: the tritone is the tonic's, though no onset is a tritone from the one "
          "before",
          pulse ({ 48, 48, 48 }, { 43, 43, 43 }), pulse ({ 48, 42, 48 }, { 43, 43, 43 }), 6, 96, 48, 42 },
        { "the tonic to D3 and the fifth to A2: steps, though the line of onsets leaps from G2 to D3",
          pulse ({ 48, 48, 48 }, { 43, 43, 43 }), pulse ({ 48, 50, 48 }, { 43, 45, 43 }), 2, 96, 48, 50 },
        { "no pitches of its own: one voice", {}, pulse ({ 48, 50 }, { 43, 45 }), 5, 48, 48, 43 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RenderedPart part, own;
        part.file = makeMidiFile (c.notes);
        own.file = makeMidiFile (c.own);
        PartStatistics stats;
        measureVoiceLeaps (part, own, stats);
        EXPECT_EQ (stats.maxVoiceLeap, c.leap);
        EXPECT_EQ (stats.voiceLeapTick, c.tick);
        EXPECT_EQ (stats.voiceLeapFrom, c.from);
        EXPECT_EQ (stats.voiceLeapTo, c.to);
    }
}

// A drone sounds no more notes at once than its figure: a note that moved at a chord change takes the
// place of the note it ends, and keeps that note's end; one that sounds on beyond it, or starts where
// its line rests, is one too many until it ends. The figure pulses C3 for an eighth on every beat; in
// the last cases a note is held under it (C2, G2 with G3 pulsing an octave above).
TEST (PartShape, MeasuresHowLongADroneSoundsMoreNotesThanItsFigure)
{
    const std::vector<TestNote> pulse{ { 48, 0, 48 }, { 48, 96, 144 }, { 48, 192, 240 }, { 48, 288, 336 } };
    auto joined = [] (std::vector<TestNote> notes, const std::vector<TestNote>& more)
    {
        notes.insert (notes.end(), more.begin(), more.end());
        return notes;
    };
    struct Case
    {
        const char* what;
        std::vector<TestNote> own, notes;
        int overhang, tick, note, length, longest, longestInFigure;
    };
    const Case cases[] = {
        { "the figure itself", pulse, pulse, 0, -1, -1, 0, 48, 48 },
        { "moved at a change inside a note, ending with it",
          pulse,
          { { 48, 0, 48 }, { 50, 96, 120 }, { 51, 120, 144 }, { 48, 192, 240 }, { 48, 288, 336 } },
          0,
          -1,
          -1,
          0,
          48,
          48 },
        { "struck at the change on the tick its note ends, sounding on to the end",
          pulse,
          { { 48, 0, 48 }, { 50, 96, 144 }, { 43, 144, 384 }, { 48, 192, 240 }, { 48, 288, 336 } },
          240,
          144,
          43,
          240,
          240,
          48 },
        { "held on beyond its note", pulse, { { 48, 0, 48 }, { 48, 96, 200 }, { 48, 288, 336 } }, 48, 144, 48, 104, 104, 48 },
        { "a note of the held voice moved at a change keeps the held note's end", joined (pulse, { { 36, 0, 384 } }),
          joined (pulse, { { 36, 0, 192 }, { 38, 192, 384 } }), 0, -1, -1, 0, 192, 384 },
        { "the pulse an octave above a held note moved back at the change on the tick its note ends",
          { { 43, 0, 384 }, { 55, 0, 144 }, { 55, 192, 336 } },
          { { 43, 0, 96 },
            { 42, 96, 144 },
            { 43, 144, 384 },
            { 55, 0, 96 },
            { 54, 96, 144 },
            { 55, 144, 192 },
            { 55, 192, 336 } },
          48,
          144,
          55,
          48,
          240,
          384 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RenderedPart part, own;
        part.file = makeMidiFile (c.notes);
        own.file = makeMidiFile (c.own);
        PartStatistics stats;
        measureFigureOverhang (part, own, stats);
        EXPECT_EQ (stats.maxOverhang, c.overhang);
        EXPECT_EQ (stats.overhangTick, c.tick);
        EXPECT_EQ (stats.overhangNote, c.note);
        EXPECT_EQ (stats.overhangLength, c.length);
        EXPECT_EQ (stats.longestNote, c.longest);
        EXPECT_EQ (stats.longestFigureNote, c.longestInFigure);
    }
}
