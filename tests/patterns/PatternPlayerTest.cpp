#include "patterns/PatternPlayer.h"
#include "core/PageEngineFixture.h"
#include "patterns/TestPageHost.h"
#include "storage/LoadSave.h"

#include <array>
#include <map>

TEST (PatternPlayer, InvertChordRaisesOrLowersNotesInTurn)
{
    struct Case
    {
        int steps;
        juce::Array<int> expected;
    };
    const juce::Array<int> chord{ 48, 52, 55 };
    for (const auto& c : { Case{ 0, { 48, 52, 55 } }, Case{ 1, { 52, 55, 60 } }, Case{ -1, { 43, 48, 52 } },
                           Case{ 4, { 64, 67, 72 } }, Case{ 3, { 60, 64, 67 } }, Case{ 100000, { 127 } } })
        EXPECT_EQ (PatternPlayer::invertChord (chord, c.steps), c.expected) << c.steps;
}

class PatternPlayerTiming : public testing::Test
{
protected:
    PatternPlayerTiming() { model.setRandomSeed (5); }

    std::vector<int> starts (const juce::String& text, int noteLength, double swing, double speed, int patternMode = 1,
                             std::vector<int> chord = { 60, 64, 67 })
    {
        auto& pattern = usePattern (model, text);
        pattern.setNoteLength (noteLength);
        pattern.setMode (patternMode);
        model.getPage (0)->setSwing (swing);
        model.getPage (0)->setSpeedModificator (speed);
        std::vector<int> result;
        for (const auto& note : renderChords (model, { { chord, 0, 400 } }, 400))
            result.push_back (note.start);
        result.resize (juce::jmin<size_t> (result.size(), 6));
        return result;
    }

    PluginModel model;
};

TEST_F (PatternPlayerTiming, StepsFallOnTheSwingGridPairsOrStraightSubSteps)
{
    struct Case
    {
        int noteLength;
        double swing, speed;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { 24, 0.5, 1.0, { 0, 24, 48, 72, 96, 120 } }, { 24, 0.66, 1.0, { 0, 31, 48, 79, 96, 127 } },
        { 12, 0.66, 1.0, { 0, 15, 31, 39, 48, 63 } }, { 16, 0.66, 1.0, { 0, 16, 32, 48, 64, 80 } },
        { 24, 0.5, 2.0, { 0, 12, 24, 36, 48, 60 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (starts ("0|1|2|3|0|1|2|3", c.noteLength, c.swing, c.speed), c.expected)
            << "note length " << c.noteLength << ", swing " << c.swing << ", speed " << c.speed;
}

TEST_F (PatternPlayerTiming, StrumSpreadsTheChordOverAQuarterAtFullStrum)
{
    auto notes = starts ("0S(10)|-|-|-|-|-|-|-", 24, 0.5, 1.0, 2, { 48, 52, 55, 60 });
    notes.resize (4);
    EXPECT_EQ (notes, (std::vector<int>{ 0, 32, 64, 96 }));
}

TEST_F (PatternPlayerTiming, RepeatEndsAfterItsPassesAndMinusOnePlaysOnce)
{
    auto& pattern = usePattern (model, "0|1");
    pattern.setRepeat (-1);
    EXPECT_EQ (renderChords (model, { { { 60, 64, 67 }, 0, 400 } }, 400).size(), 2u);
    pattern.setRepeat (-2);
    EXPECT_GT (renderChords (model, { { { 60, 64, 67 }, 0, 400 } }, 400).size(), 10u);
}

// Stored and pasted steps may hold any velocity and any extra-data value: the note engine plays
// velocities 1 … 127 and draws its random ranges without overflow, whatever the values.
TEST_F (PatternPlayerTiming, ExtremeVelocitiesAndExtraDataPlayInRange)
{
    struct Case
    {
        const char* step;
        int note, velocity;
        int otherNote = -1; // values from 100 up draw their sign at random: either end of the range
    };
    const Case cases[] = {
        { "0", 60, 100 },
        { "0V(50)", 60, 50 },
        { "0V(127)", 60, 127 },
        { "0V(300)", 60, 127 },
        { "0V(2000000000)", 60, 127 },
        { "0V(0)", 60, 1 },
        { "0{v(100,-2147483648)}", 60, 100 },
        { "0{v(100,2147483647)}", 60, 100 },
        { "0{n(100,-2147483648)}", 0, 100 },
        { "0{n(100,2147483647)}", 127, 100, 0 },
        { "0{o(100,-2147483648)}", 0, 100 },
        { "0{o(100,2147483647)}", 127, 100, 0 },
        { "0{s(100,-2147483648)}", 60, 100 },
        { "0{n(100,0)}", 64, 100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        usePattern (model, juce::String (c.step) + "|-|-|-");
        const auto notes = renderChords (model, { { { 60, 64, 67 }, 0, 90 } }, 90);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_TRUE (notes[0].note == c.note || notes[0].note == c.otherNote) << notes[0].note;
        EXPECT_EQ (notes[0].velocity, c.velocity);
    }
}

// A slide ("g") lets a note sound on until just after the pattern's next note has started, the
// overlap a monophonic synth plays as a glide; a next note of the same pitch ends the old one first,
// so no note-on meets a sounding note of its pitch. Recorded as the patch generation records.
TEST_F (PatternPlayerTiming, SlidesOverlapTheNextNoteAndEndASamePitchFirst)
{
    constexpr int overlap = PatternPlayer::slideOverlapTicks;
    struct Case
    {
        const char* steps;
        int patternMode;
        std::vector<RecordedNote> expected;
    };
    const Case cases[] = {
        { "0|2|#|-", 1, { { 60, 0, 24, 100 }, { 67, 24, 24, 100 } } },
        { "0{g(100)}|2|#|-", 1, { { 60, 0, 24 + overlap, 100 }, { 67, 24, 24, 100 } } },
        { "0{g(100)}|0V(120)|#|-", 1, { { 60, 0, 24, 100 }, { 60, 24, 24, 120 } } },
        { "0{g(100)}|-|2|#", 1, { { 60, 0, 48 + overlap, 100 }, { 67, 48, 24, 100 } } },
        { "0{g(100)}|#|2|#", 1, { { 60, 0, 24, 100 }, { 67, 48, 24, 100 } } },
        { "0{g(100)}|2{g(100)}|1|#", 1, { { 60, 0, 24 + overlap, 100 }, { 67, 24, 24 + overlap, 100 }, { 64, 48, 24, 100 } } },
        { "0{r(100)g(100)}|2{r(100)}|#|-", 1, { { 60, 0, 48, 100 }, { 67, 24, 24, 100 } } },
        // A chord moved up by an inversion: its common notes end and start again, the other slides.
        { "0{g(100)}|1|#|-",
          2,
          { { 60, 0, 24 + overlap, 100 },
            { 64, 0, 24, 100 },
            { 67, 0, 24, 100 },
            { 64, 24, 24, 100 },
            { 67, 24, 24, 100 },
            { 72, 24, 24, 100 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.steps);
        auto& pattern = usePattern (model, c.steps);
        pattern.setMode (c.patternMode);
        auto notes = renderChords (model, { { { 60, 64, 67 }, 0, 96 } }, 96);
        notes.erase (std::remove_if (notes.begin(), notes.end(), [] (const RecordedNote& n) { return n.start >= 96; }),
                     notes.end());
        EXPECT_EQ (notes, c.expected);
    }
}

// The engine's own output, before the page engine sorts it: a note-off for every note-on, and never
// a second note-on on a sounding note of its pitch, at any step length and speed.
TEST_F (PatternPlayerTiming, SlidesKeepNoteOnsAndOffsPaired)
{
    const char* patterns[] = { "0{g(100)}|0{g(100)}|0|0{g(100)}", "0{g(100)}|1{g(100)}|0{g(100)}|2{g(50)}",
                               "0{g(100)}|-|0{g(100)}|#" };
    for (const auto* steps : patterns)
        for (const int noteLength : { 24, 4 })
            for (const double speed : { 1.0, 8.0 })
            {
                SCOPED_TRACE (juce::String (steps) + " length " + juce::String (noteLength) + " speed " + juce::String (speed));
                auto& pattern = usePattern (model, steps);
                pattern.setNoteLength (noteLength);
                model.getPage (0)->setSpeedModificator (speed);
                auto* page = model.getPage (0);
                PatternPlayer player (&model, page, 1, 0, 100, 7);
                player.addInputNote (60, 100);
                player.addInputNote (64, 100);
                player.addInputNote (67, 100);
                std::vector<PlayerOutput> out;
                std::map<int, int> sounding; // note → count, at the engine's own time stamps
                for (juce::int64 tick = 0; tick < 400; ++tick)
                {
                    out.clear();
                    player.tick (tick, out);
                    if (tick == 399)
                        player.flushNotes (0.0, out);
                    for (const auto& o : out)
                    {
                        const int note = o.message.getNoteNumber();
                        if (o.message.isNoteOn())
                        {
                            EXPECT_EQ (sounding[note], 0) << "note-on on a sounding " << note << " at tick " << tick;
                            ++sounding[note];
                        }
                        else if (o.message.isNoteOff())
                        {
                            EXPECT_EQ (sounding[note], 1) << "stray note-off of " << note << " at tick " << tick;
                            sounding[note] = 0;
                        }
                    }
                }
                for (const auto& [note, count] : sounding)
                    EXPECT_EQ (count, 0) << note << " still sounds";
            }
    model.getPage (0)->setSpeedModificator (1.0);
}

// Steps with slides and a transformer with the sub-register action come back from a stored page
// exactly, and play the same after the round trip.
TEST_F (PatternPlayerTiming, SlidesAndSubRegisterSurviveAStoredPage)
{
    auto& pattern = usePattern (model, "0V(120){g(100)}|2{m(100,36)g(100)}|1|#", 2);
    pattern.getInputTransformer()->setFromText ("3,25,0,0,0,0,0_1000");
    const auto before = renderChords (model, { { { 60, 64, 67 }, 0, 96 } }, 96);
    ASSERT_FALSE (before.empty());
    EXPECT_EQ (before.front().note, 36); // the bass C4 comes as C2, the one C in E1 … D#2

    LoadSave loadSave (model, "Dawnhollow", "1.0");
    const auto element = loadSave.writePageXml (*model.getPage (0), 0, true);
    TestPageHost otherHost;
    PageModel fresh (otherHost, 1);
    ASSERT_TRUE (loadSave.readPageXml (fresh, *element, true, true));
    EXPECT_EQ (LoadSave::toDocumentText (*loadSave.writePageXml (fresh, 0, true)), LoadSave::toDocumentText (*element));
    EXPECT_EQ (fresh.getPattern (0)->toTextWhole(), pattern.toTextWhole());
    EXPECT_TRUE (fresh.getPattern (0)->toTextWhole().contains ("0V(120){g(100)}|2{m(100,36)g(100)}|1|#"));
    EXPECT_EQ (fresh.getPattern (0)->getInputTransformer()->getText(), "3,25,0,0,0,0,0_1000");

    ASSERT_TRUE (loadSave.readPageXml (*model.getPage (0), *element, true, true));
    model.setCurrentPage (0, false);
    EXPECT_EQ (renderChords (model, { { { 60, 64, 67 }, 0, 96 } }, 96), before);
}

// "m" code 37 keeps passing notes off the chord's tones: a note a semitone from one of them (and
// none itself) moves onto that tone, the one above when both are; every other note stays. A run up
// the C major scale from each chord's bass.
TEST_F (PatternPlayerTiming, PassingNotesThatRubAgainstTheChordMoveOntoIt)
{
    auto& page = *model.getPage (0);
    page.getScaleModel()->setRootNote (0);
    page.getScaleModel()->setScaleNumber (0);
    page.getScaleModel()->updateText();
    struct Case
    {
        std::vector<int> chord, expected;
    };
    const Case cases[] = {
        { { 57, 60, 64 }, { 57, 60, 60, 62, 64, 64, 67 } }, // A minor: B to C, F to E; D and G pass
        { { 48, 52, 55 }, { 48, 50, 52, 52, 55, 57, 60 } }, // C major: F to E, B to C; D and A pass
        { { 52, 56, 59 }, { 52, 52, 56, 56, 59, 59, 62 } }, // E major: F to E, G and A to G#, C to B
    };
    for (const auto& c : cases)
    {
        auto& pattern = usePattern (model, "0{m(100,37)}|1{m(100,37)}|2{m(100,37)}|3{m(100,37)}|4{m(100,37)}|5{m(100,37)}|"
                                           "6{m(100,37)}|#");
        pattern.setMode (3);
        std::vector<int> played;
        for (const auto& note : renderChords (model, { { c.chord, 0, 168 } }, 168))
            played.push_back (note.note);
        EXPECT_EQ (played, c.expected) << c.chord[0];
    }
}

// Over the scale from the chord's bass (bass-and-scale), 0 plays the chord's bass note and every
// other value counts from the chord's root, placed at or below the bass within a fifth, else above
// it; over an inversion the figure stays in the octave above the bass. An inversion keeps the root's
// fifth and octave instead of building them on the slash bass (F and B over G/B in C major), its
// second (1) does not dip under the slash bass, and the root's octave over a seventh in the bass does
// not leap past the bass's. A chord holding the fifth above its bass counts from the bass.
TEST_F (PatternPlayerTiming, BassAndScaleBuildsFifthAndOctaveOnTheChordsRoot)
{
    struct Case
    {
        const char* chordName;
        int scaleRoot, scaleNumber;
        std::vector<int> chord, expected;
    };
    const Case cases[] = {
        { "C", 0, 0, { 48, 52, 55 }, { 48, 55, 60, 50 } },         // root position: C G C and D, as ever
        { "Cadd9", 0, 0, { 48, 50, 52, 55 }, { 48, 55, 60, 50 } }, // the fifth above its bass: the same
        { "G/B", 0, 0, { 47, 50, 55 }, { 47, 50, 55, 47 } },       // B, then D G from G2 below it; not A2
        { "Em/B", 0, 0, { 47, 52, 55 }, { 47, 47, 52, 47 } },      // B, then B E from E2 below it
        { "Am7/G", 0, 0, { 43, 48, 52, 57 }, { 43, 52, 45, 47 } }, // G, then E A B from A2 above it
        { "E/G#", 9, 1, { 44, 52, 59 }, { 44, 47, 52, 44 } },      // A minor: G#, then B E from E2
    };
    for (const auto& c : cases)
    {
        auto& page = *model.getPage (0);
        page.getScaleModel()->setRootNote (c.scaleRoot);
        page.getScaleModel()->setScaleNumber (c.scaleNumber);
        page.getScaleModel()->updateText();
        auto& pattern = usePattern (model, "0|4|7|1|#");
        pattern.setMode (7);
        std::vector<int> played;
        for (const auto& note : renderChords (model, { { c.chord, 0, 120 } }, 120))
            played.push_back (note.note);
        EXPECT_EQ (played, c.expected) << c.chordName;
    }
}

// Under "drop-clashing", a drone's note that clashes with the chord, a semitone from one of its tones
// under a chord from outside the key or an inversion, or a semitone from its bass, sounds on a tone
// that the chord and the key share: the one a semitone or a whole tone above it, else the nearest; it
// moves there at a change while it is held and when it is struck, and goes back to its own pitch under
// the next chord that lets it. A held note struck again every 384 ticks (sequence trigger), chords of
// 192 ticks.
TEST_F (PatternPlayerTiming, DroneNotesThatClashWithTheChordMoveToASharedToneAndBack)
{
    const std::vector<int> aMinor{ 57, 60, 64 }, eOverGSharp{ 56, 59, 64 }, fMajor{ 53, 57, 60 }, cOverE{ 52, 55, 60 },
        aOverCSharp{ 49, 52, 57 }, dMajor{ 50, 54, 57 }, bFlatMajor{ 46, 50, 53 }, fSharpMajor{ 54, 58, 61 },
        cMajor{ 48, 52, 55 }, dMinor{ 50, 53, 57 }, fOverA{ 57, 60, 65 };
    struct Case
    {
        const char* what;
        int scaleRoot, scaleNumber;
        const char* step;
        std::vector<std::vector<int>> chords;
        std::vector<std::array<int, 3>> expected; // note, start, length
    };
    const Case cases[] = {
        { "A minor: the tonic A to B under E/G#, held into it and struck under it, back under A minor and F",
          9,
          1,
          "0{m(100,31)}",
          { aMinor, eOverGSharp, eOverGSharp, aMinor, fMajor, fMajor },
          { { 57, 0, 192 }, { 59, 192, 192 }, { 59, 384, 192 }, { 57, 576, 192 }, { 57, 768, 384 } } },
        { "A minor: the fifth E stays under E/G#, goes up to F a semitone above it over the bass F",
          9,
          1,
          "0{m(100,32)}",
          { aMinor, eOverGSharp, eOverGSharp, aMinor, fMajor, fMajor },
          { { 52, 0, 384 }, { 52, 384, 384 }, { 53, 768, 384 } } },
        { "A minor: E rubs against the F of D minor, a chord of the key in root position, and stays; under F over A, "
          "an inversion, it moves up onto F, and back under A minor",
          9,
          1,
          "0{m(100,32)}",
          { dMinor, dMinor, fOverA, aMinor },
          { { 52, 0, 384 }, { 53, 384, 192 }, { 52, 576, 192 } } },
        { "F major: F a semitone above the bass E of C/E to G, not down onto the bass line, and back",
          5,
          0,
          "0{m(100,31)}",
          { fMajor, cOverE, fMajor, fMajor },
          { { 53, 0, 192 }, { 55, 192, 192 }, { 53, 384, 384 } } },
        { "D major: D over the bass C# of A/C# to E, and back under D at the change",
          2,
          0,
          "0{m(100,31)}",
          { dMajor, aOverCSharp, dMajor, dMajor },
          { { 50, 0, 192 }, { 52, 192, 192 }, { 50, 384, 384 } } },
        { "A minor: A under B-flat major, with no shared tone a whole tone above, to the nearest one, F",
          9,
          1,
          "0{m(100,31)}",
          { aMinor, bFlatMajor, aMinor, aMinor },
          { { 57, 0, 192 }, { 53, 192, 192 }, { 57, 384, 384 } } },
        { "C major: C under F# major, which shares no tone with the key, to the nearest chord tone C#",
          0,
          0,
          "0{m(100,31)}",
          { cMajor, fSharpMajor, cMajor, cMajor },
          { { 48, 0, 192 }, { 49, 192, 192 }, { 48, 384, 384 } } },
    };
    auto& page = *model.getPage (0);
    page.getInputTransformer()->setChordChangeAction (InputTransformer::dropClashingChordChangeAction);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        page.getScaleModel()->setRootNote (c.scaleRoot);
        page.getScaleModel()->setScaleNumber (c.scaleNumber);
        page.getScaleModel()->updateText();
        usePattern (model, juce::String (c.step) + "|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-", 2);
        std::vector<HeldChord> chords;
        for (size_t i = 0; i < c.chords.size(); ++i)
            chords.push_back ({ c.chords[i], (int)i * 192, (int)i * 192 + 192 });
        const int length = (int)c.chords.size() * 192;
        std::vector<std::array<int, 3>> played;
        for (const auto& note : renderChords (model, chords, length))
            played.push_back ({ note.note, note.start, note.length });
        EXPECT_EQ (played, c.expected);
    }
}

// Under two clashing chords in a row, a drone's note that has moved goes on from the note sounding:
// to a tone that the chord and the key share within a whole tone of it (one above first), so that
// it moves by step instead of leaping from where its own pitch would have sent it; where there is
// none, it moves from its own pitch as under a single clashing chord. Its line is the same whether
// it is held through both changes (chords of 96 ticks) or struck again under the second chord
// (chords of 192 ticks, the note struck every 384 ticks).
TEST_F (PatternPlayerTiming, DroneNotesUnderClashingChordsInARowMoveByStepFromTheNoteSounding)
{
    const std::vector<int> cMinor{ 48, 51, 55 }, dFlatOverF{ 53, 56, 61 }, dFlatMajor{ 49, 53, 56 }, gOverB{ 47, 50, 55 },
        gMajor{ 43, 47, 50 }, bMajor{ 47, 51, 54 }, eMinor{ 52, 55, 59 }, fOverA{ 57, 60, 65 }, b7OverDSharp{ 51, 54, 57, 59 };
    struct Case
    {
        const char* what;
        int scaleRoot;
        std::vector<std::vector<int>> chords; // four chords, the first and the last in the key
        std::vector<int> line;                // the pitches the note sounds on, in turn
    };
    const Case cases[] = {
        { "C minor: C to A-flat under D-flat over F, then a semitone down to G under G over B, not up a tritone to D",
          0,
          { cMinor, dFlatOverF, gOverB, cMinor },
          { 48, 44, 43, 48 } },
        { "E minor: E to C under F over A, then a semitone down to B under B7 over D-sharp, not up a tritone to F-sharp",
          4,
          { eMinor, fOverA, b7OverDSharp, eMinor },
          { 52, 48, 47, 52 } },
        { "C minor: A-flat under D-flat over F, then G under G major, the bass's tone a semitone below, rather than a "
          "tritone up to D",
          0,
          { cMinor, dFlatOverF, gMajor, cMinor },
          { 48, 44, 43, 48 } },
        { "C minor: A-flat is a tone of D-flat major and of the key, so it stays",
          0,
          { cMinor, dFlatOverF, dFlatMajor, cMinor },
          { 48, 44, 48 } },
        { "C minor: B major shares no tone with the key within a whole tone of A-flat, so C moves as under a single "
          "chord, to the nearest shared tone D-sharp",
          0,
          { cMinor, dFlatOverF, bMajor, cMinor },
          { 48, 44, 51, 48 } },
    };
    auto& page = *model.getPage (0);
    page.getInputTransformer()->setChordChangeAction (InputTransformer::dropClashingChordChangeAction);
    for (const auto& c : cases)
    {
        page.getScaleModel()->setRootNote (c.scaleRoot);
        page.getScaleModel()->setScaleNumber (1); // natural minor
        page.getScaleModel()->updateText();
        usePattern (model, "0{m(100,31)}|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-", 2);
        for (const int chordTicks : { 96, 192 })
        {
            SCOPED_TRACE (juce::String (c.what) + (chordTicks == 96 ? ", held" : ", struck again"));
            std::vector<HeldChord> chords;
            for (size_t i = 0; i < c.chords.size(); ++i)
                chords.push_back ({ c.chords[i], (int)i * chordTicks, (int)(i + 1) * chordTicks });
            std::vector<int> line;
            for (const auto& note : renderChords (model, chords, (int)c.chords.size() * chordTicks))
                if (line.empty() || line.back() != note.note)
                    line.push_back (note.note);
            EXPECT_EQ (line, c.line);
        }
    }
}

// A drone's note that a chord change finds sounding moves and keeps the end its step gives it; one
// whose step ends it on the very tick of the change ends there, on the pitch it sounds on, and moves
// nowhere: moved, it would start and stop on one tick and hang, as the page engine takes a note-off
// in the tick of its note-on for the end of an earlier note. In A minor, A moves to B under E/G#;
// the note is struck at 0 and stopped at 96 (the sequence trigger plays the figure once in 192 ticks).
TEST_F (PatternPlayerTiming, DroneNotesEndingOnTheTickOfAChordChangeEndThere)
{
    const std::vector<int> aMinor{ 57, 60, 64 }, eOverGSharp{ 56, 59, 64 };
    struct Case
    {
        const char* what;
        std::vector<HeldChord> chords;
        std::vector<std::array<int, 3>> expected; // note, start, length
    };
    const Case cases[] = {
        { "moved to B under E/G#, ending as A minor comes", { { eOverGSharp, 0, 96 }, { aMinor, 96, 192 } }, { { 59, 0, 96 } } },
        { "on its own pitch A, ending as E/G# comes", { { aMinor, 0, 96 }, { eOverGSharp, 96, 192 } }, { { 57, 0, 96 } } },
        { "moved at a change inside the note, ending where its step ends it",
          { { aMinor, 0, 48 }, { eOverGSharp, 48, 192 } },
          { { 57, 0, 48 }, { 59, 48, 48 } } },
    };
    auto& page = *model.getPage (0);
    page.getInputTransformer()->setChordChangeAction (InputTransformer::dropClashingChordChangeAction);
    page.getScaleModel()->setRootNote (9);
    page.getScaleModel()->setScaleNumber (1);
    page.getScaleModel()->updateText();
    usePattern (model, "0{m(100,31)}|-|-|-|#|-|-|-", 2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::array<int, 3>> played;
        for (const auto& note : renderChords (model, c.chords, 192))
            played.push_back ({ note.note, note.start, note.length });
        EXPECT_EQ (played, c.expected);
    }
}

namespace
{
/** Note-ons on a pitch already sounding and note-offs on a silent one in the recorder's last take,
    in the order of its events. */
int layerFaultsOfTake (PluginModel& model)
{
    const auto file = model.getMidiFileRecorder().getMidiFile();
    int faults = 0;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        std::map<int, int> sounding;
        for (const auto* event : *file.getTrack (t))
        {
            const auto& m = event->message;
            auto& count = sounding[m.getChannel() * 128 + m.getNoteNumber()];
            if (m.isNoteOn())
                faults += count++ > 0 ? 1 : 0;
            else if (m.isNoteOff())
                faults += count == 0 ? 1 : (--count, 0);
        }
    }
    return faults;
}
} // namespace

// Two lines of a drone never meet on one pitch: in G major the tonic G2 and the fifth D3 an octave
// up both clash with A-flat major (G with A-flat, D with E-flat), and C is the one tone it shares with
// the key. The line that gives way first takes C3, the nearest; the second takes the next C, C4, as a
// held note moves at the change and as a note struck under the chord does; so with the fifth in a
// child pattern and with both lines in one pattern, the fifth struck on top of the tonic.
TEST_F (PatternPlayerTiming, TwoDroneLinesThatClashWithAChordNeverMeetOnOnePitch)
{
    const std::vector<int> gMajor{ 43, 47, 50 }, aFlatMajor{ 44, 48, 51 };
    const std::vector<HeldChord> heldInto{ { gMajor, 0, 96 }, { aFlatMajor, 96, 192 } }, struckUnder{ { aFlatMajor, 0, 192 } },
        struckAndBack{ { aFlatMajor, 0, 96 }, { gMajor, 96, 192 } };
    const char* const tonic = "0{m(100,31)}|-|-|-|-|-|-|-";
    const char* const fifth = "-|-|0B{m(100,32)}|-|-|-|-|-";
    const char* const tonicAndFifth = "0{m(100,31)}|-|0B{m(100,32)r(100)}|-|-|-|-|-";
    struct Case
    {
        const char* what;
        const char *steps, *childSteps; // no child pattern without childSteps
        std::vector<HeldChord> chords;
        std::vector<std::array<int, 3>> expected; // note, start, length
    };
    const Case cases[] = {
        { "child pattern, both held into A-flat major",
          tonic,
          fifth,
          heldInto,
          { { 43, 0, 96 }, { 50, 48, 48 }, { 48, 96, 96 }, { 60, 96, 96 } } },
        { "child pattern, both struck under A-flat major", tonic, fifth, struckUnder, { { 48, 0, 192 }, { 60, 48, 144 } } },
        { "child pattern, struck under A-flat major and back on their own pitches under G major",
          tonic,
          fifth,
          struckAndBack,
          { { 48, 0, 96 }, { 60, 48, 48 }, { 43, 96, 96 }, { 50, 96, 96 } } },
        { "one pattern, both held into A-flat major",
          tonicAndFifth,
          nullptr,
          heldInto,
          { { 43, 0, 96 }, { 50, 48, 48 }, { 48, 96, 96 }, { 60, 96, 96 } } },
        { "one pattern, both struck under A-flat major",
          tonicAndFifth,
          nullptr,
          struckUnder,
          { { 48, 0, 192 }, { 60, 48, 144 } } },
    };
    auto& page = *model.getPage (0);
    page.getInputTransformer()->setChordChangeAction (InputTransformer::dropClashingChordChangeAction);
    page.getScaleModel()->setRootNote (7);
    page.getScaleModel()->setScaleNumber (0);
    page.getScaleModel()->updateText();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        usePattern (model, c.steps, 2);
        if (c.childSteps != nullptr)
        {
            auto& child = *page.getPattern (1);
            child.setFromText (c.childSteps);
            child.setInputSource (-1);
            child.setMode (1);
            child.setNoteLength (24);
            child.setActive (1, true);
        }
        std::vector<std::array<int, 3>> played;
        for (const auto& note : renderChords (model, c.chords, 192))
            played.push_back ({ note.note, note.start, note.length });
        EXPECT_EQ (played, c.expected);
        EXPECT_EQ (layerFaultsOfTake (model), 0);
    }
}
