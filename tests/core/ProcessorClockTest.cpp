#include "core/ProcessorClock.h"
#include "playback/DawSyncedMidiFilePlayer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace
{
struct Delivered
{
    juce::int64 tick;
    juce::int64 running;
    bool playing;
    juce::int64 sample; // absolute
    int resetsBefore;   // resets seen before this tick
};

class RecordingSubscriber : public ClockTickSubscriber
{
public:
    const juce::Array<juce::MidiMessage>& onClockTick (juce::int64 tick, juce::int64 running, bool playing, juce::MidiBuffer&,
                                                       double offset, int unused) override
    {
        EXPECT_EQ (unused, -1000);
        ticks.push_back ({ tick, running, playing, blockStart + static_cast<juce::int64> (offset), resets });
        return none;
    }
    void reset() override { ++resets; }

    std::vector<Delivered> ticks;
    int resets = 0;
    juce::int64 blockStart = 0;
    const juce::Array<juce::MidiMessage> none;
};

/** Drives a clock the way the processor does: one transport record per block. */
struct ClockRig
{
    explicit ClockRig (bool reaper = false)
    {
        clock.setHostIsReaper (reaper);
        clock.addSubscriber (&subscriber);
        clock.prepare (48000.0, 512);
        clock.resetPosition();
        midi.ensureSize (4096);
    }

    void block (double ppq, bool playing, int n = 512, double tempo = 120.0)
    {
        TransportPosition p;
        p.bpm = tempo;
        p.ppqPosition = ppq;
        p.isPlaying = playing;
        clock.setHostPosition (p);
        subscriber.blockStart = position;
        clock.processClockBlock (n, midi, audio);
        position += n;
    }

    /** Plays from ppq for the given number of samples, in blocks, advancing the position as a host does. */
    double play (double ppq, juce::int64 samples, double tempo = 120.0)
    {
        for (juce::int64 done = 0; done < samples; done += 512)
        {
            block (ppq, true, 512, tempo);
            ppq += 512.0 * tempo / 60.0 / 48000.0;
        }
        return ppq;
    }

    ProcessorClock clock{ nullptr };
    RecordingSubscriber subscriber;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> audio{ 2, 512 };
    juce::int64 position = 0;
};
} // namespace

TEST (ProcessorClock, StartAtQuarterZeroTicksEvery250Samples)
{
    ClockRig rig;
    rig.play (0.0, 2048);

    const auto& t = rig.subscriber.ticks;
    ASSERT_GE (t.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (t[i].tick, static_cast<juce::int64> (i));
        EXPECT_EQ (t[i].running, static_cast<juce::int64> (i));
        EXPECT_TRUE (t[i].playing);
    }
    EXPECT_EQ (t[0].sample, 0);
    EXPECT_EQ (t[1].sample, 250);
    EXPECT_DOUBLE_EQ (rig.clock.getSamplesPerTick(), 250.0);
}

TEST (ProcessorClock, StartBetweenQuartersWaitsForTheNextQuarter)
{
    for (const double start : { 2.75, 2.3 })
    {
        ClockRig rig;
        rig.play (start, 48000);
        EXPECT_DOUBLE_EQ (rig.clock.getTickOrigin(), 3.0 + 1.0 / 96.0) << start;
        EXPECT_EQ (rig.clock.getBackwardJumpCount(), 0) << start;
        ASSERT_FALSE (rig.subscriber.ticks.empty());
        const auto first = rig.subscriber.ticks.front();
        EXPECT_EQ (first.tick, 0) << start;
        EXPECT_EQ (first.running, 0) << start;
        // Quarter 3.0 is (3 - start) quarters of 24000 samples away.
        EXPECT_GE (first.sample, static_cast<juce::int64> ((3.0 - start) * 24000.0)) << start;
    }
}

TEST (ProcessorClock, ReaperGetsTheTicksBeforeTheFirstQuarter)
{
    ClockRig rig (true);
    rig.play (2.75, 24000);
    ASSERT_FALSE (rig.subscriber.ticks.empty());
    EXPECT_EQ (rig.subscriber.ticks.front().tick, -24);
    EXPECT_EQ (rig.subscriber.ticks.front().running, 0);
}

TEST (ProcessorClock, HostLoopingBackResetsSubscribersAndKeepsCounting)
{
    ClockRig rig;
    rig.play (14.0, 48000); // up to quarter 16
    const auto runningBefore = rig.subscriber.ticks.back().running;
    const auto resetsBefore = rig.subscriber.resets;

    rig.play (0.5, 1024);
    EXPECT_EQ (rig.clock.getBackwardJumpCount(), 1);
    EXPECT_DOUBLE_EQ (rig.clock.getTickOrigin(), 0.5);

    const auto& t = rig.subscriber.ticks;
    const auto it = std::find_if (t.begin(), t.end(), [&] (const Delivered& d) { return d.running == runningBefore + 1; });
    ASSERT_NE (it, t.end());
    EXPECT_EQ (it->tick, 0);
    EXPECT_EQ (it->resetsBefore, resetsBefore + 1);
}

TEST (ProcessorClock, SmallBackwardMoveResetsWithoutAJump)
{
    ClockRig rig;
    const auto ppq = rig.play (4.0, 24000);
    const auto resets = rig.subscriber.resets;
    rig.play (ppq - 0.25, 512);
    EXPECT_EQ (rig.clock.getBackwardJumpCount(), 0);
    EXPECT_EQ (rig.subscriber.resets, resets + 1);
}

TEST (ProcessorClock, ForwardJumpDeliversOneLargerTick)
{
    ClockRig rig;
    rig.play (0.0, 4096);
    const auto count = rig.subscriber.ticks.size();
    const auto last = rig.subscriber.ticks.back().tick;
    rig.block (10.0, true);
    ASSERT_GT (rig.subscriber.ticks.size(), count);
    EXPECT_EQ (rig.subscriber.ticks[count].tick, 960);
    EXPECT_GT (rig.subscriber.ticks[count].tick, last + 1);
    EXPECT_EQ (rig.subscriber.resets, 0);
}

TEST (ProcessorClock, StoppedClockRunsFreeAndAStartRestartsTheCount)
{
    ClockRig rig;
    rig.play (0.0, 2048);
    const auto stoppedFrom = rig.subscriber.ticks.size();
    for (int i = 0; i < 4; ++i)
        rig.block (1.0, false);

    const auto& t = rig.subscriber.ticks;
    ASSERT_GT (t.size(), stoppedFrom + 4);
    for (auto i = stoppedFrom; i < t.size(); ++i)
    {
        EXPECT_FALSE (t[i].playing);
        if (i > stoppedFrom)
        {
            EXPECT_EQ (t[i].tick, t[i - 1].tick + 1);
            EXPECT_NEAR (static_cast<double> (t[i].sample - t[i - 1].sample), 250.0, 1.0);
        }
    }

    const auto restartFrom = t.size();
    rig.play (8.0, 1024);
    ASSERT_GT (rig.subscriber.ticks.size(), restartFrom);
    EXPECT_EQ (rig.subscriber.ticks[restartFrom].running, 0);
}

TEST (ProcessorClock, AtMostOneTickPerSample)
{
    ClockRig rig;
    rig.play (0.0, 24000, 960.0); // a tick every 31.25 samples, over several blocks
    for (size_t i = 1; i < rig.subscriber.ticks.size(); ++i)
        EXPECT_GT (rig.subscriber.ticks[i].sample, rig.subscriber.ticks[i - 1].sample);
}

TEST (ProcessorClock, UntrustedHostValuesKeepTheClockSane)
{
    // Tempo 0 means 120; positions far out of range never reach an undefined conversion.
    ClockRig rig;
    rig.block (0.0, true, 512, 0.0);
    EXPECT_DOUBLE_EQ (rig.clock.getBpm(), 120.0);

    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (std::numeric_limits<double>::quiet_NaN());
    info.setPpqPosition (0.0);
    EXPECT_DOUBLE_EQ (TransportPosition::fromHost (info)->bpm, 120.0);
    info.setBpm (-30.0);
    EXPECT_DOUBLE_EQ (TransportPosition::fromHost (info)->bpm, 120.0);
    info.setPpqPosition (std::numeric_limits<double>::infinity());
    EXPECT_FALSE (TransportPosition::fromHost (info).has_value());
    info.setPpqPosition (1.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ 0, 4 });
    EXPECT_EQ (TransportPosition::fromHost (info)->timeSigNumerator, 4);

    for (const double ppq : { 1.0e300, -1.0e300, 3.0e9, -5.0 })
    {
        ClockRig r;
        r.play (ppq, 2048);
        r.block (0.0, false);
    }
}

TEST (ProcessorClock, AJumpBackByLessThanABlockReleasesWhatIsHeldBeforeTheLoopReplays)
{
    // A host's pre-roll: the position moves back by less than a block as the roll starts.
    const auto loop = makeMidiFile ({ { 60, 0, 300 }, { 64, 1, 200 }, { 67, 5, 50 } });
    for (const auto blockSize : { 64, 512, 1000 })
        for (const auto back : { 1, 17, 100, 249, 250, 251, 300, 999 })
            for (const auto jumpAt : { 1, 2, 5 })
            {
                if (back >= blockSize)
                    continue;
                SCOPED_TRACE ("block " + std::to_string (blockSize) + ", back " + std::to_string (back) + " samples after block "
                              + std::to_string (jumpAt));
                DawSyncedMidiFilePlayer player;
                player.setLoopSequence (384, loop);
                ProcessorClock clock (nullptr);
                clock.addSubscriber (&player);
                clock.prepare (48000.0, blockSize);
                clock.resetPosition();

                juce::MidiBuffer hostMidi;
                juce::AudioBuffer<float> audio (2, blockSize);
                std::map<int, bool> sounding;
                int replays = 0;
                double ppq = 0.0;
                for (int block = 0; block < 40; ++block)
                {
                    if (block == jumpAt || block == jumpAt + 1)
                        ppq -= back / 24000.0;
                    TransportPosition p;
                    p.bpm = 120.0;
                    p.ppqPosition = ppq;
                    p.isPlaying = true;
                    clock.setHostPosition (p);
                    for (const auto meta : clock.processClockBlock (blockSize, hostMidi, audio))
                    {
                        const auto m = meta.getMessage();
                        if (! m.isNoteOnOrOff())
                            continue;
                        if (m.isNoteOn())
                        {
                            EXPECT_FALSE (sounding[m.getNoteNumber()])
                                << "a second note-on of " << m.getNoteNumber() << " in block " << block;
                            replays += m.getNoteNumber() == 60 ? 1 : 0;
                        }
                        sounding[m.getNoteNumber()] = m.isNoteOn();
                    }
                    ppq += blockSize / 24000.0;
                }
                EXPECT_GE (replays, 1);
            }
}
