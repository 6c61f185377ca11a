#include "patterns/PatternPlayer.h"
#include "core/PageEngineFixture.h"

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
