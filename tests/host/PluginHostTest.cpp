// The built plug-in modules, loaded and driven by tools/host the way a DAW does.
#include "host/HostRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
constexpr double bpm = 120.0;

// Fixes the rate, block size and 120 bpm of these tests, where a quarter is 48000 * 60 / 120 =
// 24000 samples and a tick (a 96th of a quarter) is 250 samples. startPpq is where the host
// begins, tickOrigin the quarter at which the plug-in's tick 0 lies, and from skips samples before
// that position.
juce::int64 sampleOfTick (int tick, double startPpq, double tickOrigin, juce::int64 from = 0)
{
    return sampleOfHostTick (tick, hostSampleRate, hostBlockSize, bpm, startPpq, tickOrigin, from);
}

// Writes the notes as a MIDI file for --loop. The old file is deleted first because a JUCE
// FileOutputStream writes after whatever a file already holds. An ASSERT here ends only this
// helper, though the failure still counts for the test.
void writeLoop (const juce::File& target, const std::vector<TestNote>& notes)
{
    auto file = makeMidiFile (notes);
    target.deleteFile();
    juce::FileOutputStream out (target);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (file.writeTo (out));
}

// Runs once per module path from HostRunner::pluginPaths(), and each test gets its own HostRunner
// with a scratch folder of its own.
class PluginHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    HostRunner host{ GetParam() };

    // --loop is one of the options that make HostRunner::start create devMode.txt, so this run
    // sees the host's developer hooks. loop.mid is a relative path, resolved in the scratch folder
    // the host runs in.
    int runWithLoop (const std::vector<TestNote>& notes, int hint, juce::StringArray options)
    {
        writeLoop (host.file ("loop.mid"), notes);
        options.addArray ({ "--loop", "loop.mid", "--loop-hint", juce::String (hint) });
        return host.run (options);
    }

    // Matches the exact sample, so events a sample apart are not included.
    std::vector<SentEvent> eventsAt (juce::int64 sample) const
    {
        std::vector<SentEvent> result;
        for (const auto& e : host.events())
            if (e.sample == sample)
                result.push_back (e);
        return result;
    }
};

// 60 from tick 0 to 96 and 64 from 192 to 288, inside a 384-tick loop.
const std::vector<TestNote> twoNoteLoop{ { 60, 0, 96 }, { 64, 192, 288 } };
} // namespace

TEST_P (PluginHostTest, IdentityBusesAndMidiFlags)
{
    // With --seconds 0 the run is only for the info lines. Each check looks for a substring, so
    // the order of the lines does not matter.
    ASSERT_EQ (host.run ({ "--info", "--seconds", "0" }), 0) << host.output();
    const auto info = host.output();
    EXPECT_TRUE (info.contains ("name: Corvalis")) << info;
    EXPECT_TRUE (info.contains ("inputs: 0")) << info;
    EXPECT_TRUE (info.contains ("outputs: 2")) << info;
    EXPECT_TRUE (info.contains ("outputBus: Output")) << info;
    EXPECT_TRUE (info.contains ("acceptsMidi: 1")) << info;
    EXPECT_TRUE (info.contains ("producesMidi: 1")) << info;
    EXPECT_TRUE (info.contains ("hasEditor: 1")) << info;
    EXPECT_TRUE (info.contains ("maker: Brightmoss")) << info;
    EXPECT_TRUE (info.contains ("isInstrument: 1")) << info;
}

TEST_P (PluginHostTest, TheOneProgramIsNamedAfterTheProductInEveryProgramListAHostReads)
{
    ASSERT_EQ (host.run ({ "--info", "--seconds", "0" }), 0) << host.output();
    const auto info = juce::StringArray::fromLines (host.output());

    // Every program name the host read, in the framework's list and in the module's own (the
    // VST2 record's program names, the VST3 component's program lists).
    juce::StringArray names;
    for (const auto& line : info)
        if (line.contains ("programName"))
            names.add (line.fromFirstOccurrenceOf (": ", false, false));
    EXPECT_FALSE (names.isEmpty()) << host.output();
    for (const auto& name : names)
        EXPECT_EQ (name, "Corvalis") << host.output();
    // The format is judged by ".vst3" in the module path, and each format's own program list line
    // must appear only for that format.
    const auto isVst3 = GetParam().find (".vst3") != std::string::npos;
    EXPECT_EQ (info.contains ("vst3.programName.0.0: Corvalis"), isVst3) << host.output();
    EXPECT_EQ (info.contains ("vst2.programName.0: Corvalis"), ! isVst3) << host.output();
}

TEST_P (PluginHostTest, LoopPlaysInStepWithTheHostFromQuarterZero)
{
    // Five seconds are 10 quarters, or 960 ticks: two passes of the loop and half of a third,
    // which gives at least four note-ons.
    ASSERT_EQ (runWithLoop (twoNoteLoop, 384, { "--seconds", "5" }), 0) << host.output();

    const auto ons = host.noteOns();
    ASSERT_GE (ons.size(), 4u);
    // 250 samples is one tick: a note at loop tick 0 sounds at running tick 1.
    EXPECT_EQ (ons[0].sample, 250);
    EXPECT_EQ (ons[0].sample, sampleOfTick (1, 0.0, 0.0));
    EXPECT_EQ (ons[0].note(), 60);
    EXPECT_EQ (ons[1].note(), 64);
    // Loop tick 192 sounds at running tick 193.
    EXPECT_EQ (ons[1].sample, sampleOfTick (193, 0.0, 0.0));

    // The second pass of the 384-tick loop starts at tick 385.
    EXPECT_EQ (ons[2].note(), 60);
    EXPECT_EQ (ons[2].sample, sampleOfTick (385, 0.0, 0.0));

    for (const auto& e : host.events())
        EXPECT_EQ (e.channel(), 1);

    // Every note-on is released, each note-off follows its note-on after 96 ticks.
    int offs = 0;
    for (const auto& e : host.events())
        offs += e.isNoteOff() ? 1 : 0;
    // Allows one note-on that is still held when the run ends.
    EXPECT_GE (offs, static_cast<int> (ons.size()) - 1);
}

TEST_P (PluginHostTest, StartBetweenQuartersWaitsForTheNextWholeQuarter)
{
    ASSERT_EQ (runWithLoop (twoNoteLoop, 384, { "--start-ppq", "2.75", "--seconds", "2" }), 0) << host.output();

    const auto ons = host.noteOns();
    ASSERT_FALSE (ons.empty());
    // Tick 0 lies just after quarter 3.0; the loop's first notes sound at tick 1.
    EXPECT_EQ (ons[0].sample, sampleOfTick (1, 2.75, 3.0 + 1.0 / 96.0));
    EXPECT_GT (ons[0].sample, 6000); // a quarter takes 24000 samples: 3.0 is reached at 6000
}

TEST_P (PluginHostTest, BackwardJumpRestartsTheLoop)
{
    // From quarter 14 to 16 (48000 samples), then the host loops back to 0.5.
    ASSERT_EQ (runWithLoop (twoNoteLoop, 384, { "--start-ppq", "14", "--transport", "0:play,48000:jump=0.5", "--seconds", "2" }),
               0)
        << host.output();

    // Quarter 16 is 1536 ticks, four whole passes of the loop, so the restarted loop's first note,
    // 60, must be the last event at the jump sample. Earlier events at that sample, such as
    // releases, are allowed.
    const auto atJump = eventsAt (48000);
    ASSERT_FALSE (atJump.empty());
    EXPECT_TRUE (atJump.back().isNoteOn());
    EXPECT_EQ (atJump.back().note(), 60);
}

TEST_P (PluginHostTest, APreRollThatMovesBackReleasesBeforeTheLoopReplays)
{
    // The host's position moves back by less than a block twice as the roll starts (a pre-roll):
    // each time the loop starts again, and what it holds is released first.
    const std::vector<TestNote> held{ { 60, 0, 300 }, { 64, 1, 200 } };
    // At sample 1024 the position is about 0.0427 quarter, so the jump to 0.03 moves back by about
    // 304 samples. At 2048 it is about 0.0727 and goes back to 0.06. Both moves are less than one
    // 512-sample block, and both held notes are still sounding at each jump.
    ASSERT_EQ (runWithLoop (held, 384, { "--transport", "0:play,1024:jump=0.03,2048:jump=0.06", "--seconds", "1" }), 0)
        << host.output();

    // For each note, whether its last event was a note-on. A second note-on without a release in
    // between fails the test.
    std::map<int, bool> sounding;
    int starts = 0;
    for (const auto& e : host.events())
    {
        if (e.isNoteOn())
        {
            EXPECT_FALSE (sounding[e.note()]) << "a second note-on of " << e.note() << " at " << e.sample;
            starts += e.note() == 60 ? 1 : 0;
        }
        if (e.isNoteOn() || e.isNoteOff())
            sounding[e.note()] = e.isNoteOn();
    }
    // One start when play begins and one after each of the two jumps back.
    EXPECT_EQ (starts, 3);
}

TEST_P (PluginHostTest, StopReleasesHeldNotesOnce)
{
    const std::vector<TestNote> chord{ { 60, 0, 192 }, { 64, 0, 192 } };
    // The stop comes at 12000 samples, which is half a quarter or 48 ticks, while the chord (ticks
    // 0 to 192) is still held.
    ASSERT_EQ (runWithLoop (chord, 384, { "--transport", "0:play,12000:stop", "--seconds", "2" }), 0) << host.output();

    std::vector<SentEvent> afterStop;
    for (const auto& e : host.events())
        if (e.sample >= 12000)
            afterStop.push_back (e);

    // Exactly two events after the stop, both releases: a repeated note-off would show up as a
    // third event.
    ASSERT_EQ (afterStop.size(), 2u);
    EXPECT_TRUE (afterStop[0].isNoteOff());
    EXPECT_TRUE (afterStop[1].isNoteOff());
    EXPECT_EQ (afterStop[0].note(), 60);
    EXPECT_EQ (afterStop[1].note(), 64);
}

TEST_P (PluginHostTest, HostControllersPassThroughAndHostNotesDoNot)
{
    // Each line is a sample, then the message bytes: 176 is a controller, 144 a note-on, 160
    // polyphonic pressure and 128 a note-off, all on channel 1.
    host.file ("in.txt").replaceWithText ("10 176 7 100\n10 144 62 90\n10 160 60 50\n20 128 62 0\n");
    ASSERT_EQ (host.run ({ "--midi-in", "in.txt", "--seconds", "0.1" }), 0) << host.output();

    // Only the controller and the pressure come out; both host notes are dropped.
    ASSERT_EQ (host.events().size(), 2u);
    const auto controller =
        std::find_if (host.events().begin(), host.events().end(), [] (const auto& e) { return e.bytes[0] == 176; });
    const auto pressure =
        std::find_if (host.events().begin(), host.events().end(), [] (const auto& e) { return e.bytes[0] == 160; });
    ASSERT_NE (controller, host.events().end());
    ASSERT_NE (pressure, host.events().end());
    EXPECT_EQ (controller->bytes, (std::vector<int>{ 176, 7, 100 }));
    EXPECT_EQ (pressure->bytes, (std::vector<int>{ 160, 60, 50 }));
    EXPECT_EQ (pressure->sample, 10);

    // VST3 carries controllers as parameter changes, which the framework's hosting places at
    // the block start; a VST2 host hands them over as events at their own sample.
    if (! juce::String (GetParam()).endsWith (".vst3"))
    {
        EXPECT_EQ (controller->sample, 10);
    }
}

TEST_P (PluginHostTest, BypassSendsNoMidi)
{
    host.file ("in.txt").replaceWithText ("10 176 7 100\n");
    // The loop and the incoming controller would both produce MIDI if the plug-in were not
    // bypassed.
    ASSERT_EQ (runWithLoop (twoNoteLoop, 384, { "--bypass", "--midi-in", "in.txt", "--seconds", "1" }), 0) << host.output();
    EXPECT_TRUE (host.events().empty());
}

TEST_P (PluginHostTest, WithoutPlayHeadNothingPlays)
{
    // The host gives no play head, so the plug-in has no position to follow and its loop never
    // plays.
    ASSERT_EQ (runWithLoop (twoNoteLoop, 384, { "--no-playhead", "--seconds", "1" }), 0) << host.output();
    EXPECT_TRUE (host.events().empty());
}

TEST_P (PluginHostTest, EverythingIsSentOnChannelOneButTheDrumChannel)
{
    // The fourth field is the channel: note 40 on channel 10 is not sent at all, and note 62 on
    // channel 5 comes out on channel 1.
    const std::vector<TestNote> notes{ { 40, 0, 48, 10 }, { 62, 0, 48, 5 } };
    ASSERT_EQ (runWithLoop (notes, 384, { "--seconds", "1" }), 0) << host.output();

    const auto ons = host.noteOns();
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].note(), 62);
    for (const auto& e : host.events())
        EXPECT_EQ (e.channel(), 1);
}

TEST_P (PluginHostTest, StateRoundTripsAndForeignStateChangesNothing)
{
    // a is the default state, and b is that state loaded and saved again. The two must match byte
    // for byte, and more than 8 bytes rules out an empty save.
    ASSERT_EQ (host.run ({ "--seconds", "0", "--state-out", "a.state" }), 0) << host.output();
    ASSERT_EQ (host.run ({ "--seconds", "0", "--state-in", "a.state", "--state-out", "b.state" }), 0) << host.output();

    juce::MemoryBlock a, b;
    ASSERT_TRUE (host.file ("a.state").loadFileAsData (a));
    ASSERT_TRUE (host.file ("b.state").loadFileAsData (b));
    EXPECT_GT (a.getSize(), 8u);
    EXPECT_EQ (a, b);

    // A well-formed document with a foreign root must leave the default state as it is, so c
    // equals a.
    host.file ("junk.state").replaceWithText ("<Other/>");
    ASSERT_EQ (host.run ({ "--seconds", "0", "--state-in", "junk.state", "--state-out", "c.state" }), 0) << host.output();
    juce::MemoryBlock c;
    ASSERT_TRUE (host.file ("c.state").loadFileAsData (c));
    EXPECT_EQ (a, c);
}

TEST_P (PluginHostTest, WritesMidiAndAudioFiles)
{
    ASSERT_EQ (runWithLoop (twoNoteLoop, 384, { "--seconds", "1", "--midi-out", "out.mid", "--audio-out", "out.wav" }), 0)
        << host.output();

    juce::FileInputStream in (host.file ("out.mid"));
    juce::MidiFile midi;
    ASSERT_TRUE (in.openedOk() && midi.readFrom (in));
    // The MIDI file holds a single track.
    EXPECT_EQ (midi.getNumTracks(), 1);
    EXPECT_GT (host.file ("out.wav").getSize(), 48000);
}

// Names each instance vst3 or vst2 by the ending of the module path, so a failing test's name
// shows which format it ran on.
INSTANTIATE_TEST_SUITE_P (Modules, PluginHostTest, ::testing::ValuesIn (HostRunner::pluginPaths()),
                          [] (const auto& info)
                          { return juce::String (info.param).endsWith (".vst3") ? std::string ("vst3") : std::string ("vst2"); });
