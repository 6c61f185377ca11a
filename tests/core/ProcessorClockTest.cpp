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

namespace
{
/** A note-on the clock sent: the running tick it went out at, and its sample counted from the
    block at which the host's roll really starts. */
struct PreRollNoteOn
{
    int note;
    juce::int64 running;
    juce::int64 sample;
};

/** One block the host delivers: its length and the position it reports. */
struct PreRollBlock
{
    int length;
    double ppq;
};

/** What a play gave: the note-ons, and the resets the subscribers saw. */
struct PreRollPlay
{
    std::vector<PreRollNoteOn> noteOns;
    int resets;
};

/** Plays a loop through the clock for three seconds, first with these blocks, then with blocks
    of 1024 samples from where the last of them ends. The roll really starts at the second block. */
PreRollPlay playAfterPreRoll (const std::vector<PreRollBlock>& blocks)
{
    DawSyncedMidiFilePlayer player;
    player.setLoopSequence (384, makeMidiFile ({ { 60, 0, 96 }, { 64, 1, 50 }, { 67, 5, 60 }, { 72, 96, 150 } }));
    RecordingSubscriber recorder;
    ProcessorClock clock (nullptr);
    clock.addSubscriber (&recorder);
    clock.addSubscriber (&player);
    clock.prepare (48000.0, 1024);
    clock.resetPosition();

    juce::MidiBuffer hostMidi;
    juce::AudioBuffer<float> audio (2, 1024);
    std::vector<PreRollNoteOn> ons;
    juce::int64 position = 0, rollStart = 0;
    auto schedule = blocks;
    for (int i = 0; position < 3 * 48000; ++i)
    {
        if (i >= static_cast<int> (schedule.size()))
            schedule.push_back ({ 1024, schedule.back().ppq + schedule.back().length / 24000.0 });
        const auto block = schedule[static_cast<size_t> (i)];
        if (i == 1)
            rollStart = position;

        TransportPosition p;
        p.ppqPosition = block.ppq;
        p.isPlaying = true;
        clock.setHostPosition (p);
        recorder.blockStart = position;
        for (const auto meta : clock.processClockBlock (block.length, hostMidi, audio))
            if (meta.getMessage().isNoteOn())
            {
                const auto at = position + meta.samplePosition;
                const auto tick = std::find_if (recorder.ticks.begin(), recorder.ticks.end(),
                                                [at] (const Delivered& d) { return d.sample == at; });
                EXPECT_NE (tick, recorder.ticks.end());
                ons.push_back ({ meta.getMessage().getNoteNumber(), tick != recorder.ticks.end() ? tick->running : -1, at });
            }
        position += block.length;
    }
    for (auto& on : ons)
        on.sample -= rollStart;
    return { ons, recorder.resets };
}
} // namespace

TEST (ProcessorClock, TheTwoPreRollsOfOneHostGiveTheSameNotesAtTheSameRunningTicks)
{
    // As one host delivers the start of its roll: the VST2 module hears position 0 for a pre-roll
    // block of 752 samples and again for the next; the VST3 module hears 768 samples at -0.0318
    // quarters, then 256 at 0.
    const auto vst2Play = playAfterPreRoll ({ { 752, 0.0 }, { 272, 0.0 } });
    const auto vst3Play = playAfterPreRoll ({ { 768, -0.0318 }, { 256, 0.0 } });
    EXPECT_EQ (vst2Play.resets, 0);
    EXPECT_EQ (vst3Play.resets, 0);
    const auto& vst2 = vst2Play.noteOns;
    const auto& vst3 = vst3Play.noteOns;

    ASSERT_EQ (vst2.size(), vst3.size());
    ASSERT_EQ (vst2.size(), 8u); // two passes of the four-note loop of two seconds
    for (size_t i = 0; i < vst2.size(); ++i)
    {
        SCOPED_TRACE ("note-on " + std::to_string (i));
        EXPECT_EQ (vst2[i].note, vst3[i].note);
        EXPECT_EQ (vst2[i].running, vst3[i].running);
        // The VST2 module sent the first ticks in its pre-roll, where its host said it played;
        // from the roll's start on, both send each note on the same sample: running tick r goes
        // out r ticks of 250 samples after the start (the first a sample after it), to the sample
        // the summed block positions give.
        if (vst2[i].sample >= 0)
        {
            EXPECT_EQ (vst2[i].sample, vst3[i].sample);
        }
        EXPECT_NEAR (vst3[i].sample, vst3[i].running == 1 ? 1 : vst3[i].running * 250, 1);
    }
    // Sequence tick k goes out at running tick k + 1; the first note once in each pass.
    EXPECT_EQ (vst2[0].note, 60);
    EXPECT_EQ (vst2[0].running, 1);
    EXPECT_EQ (vst2[4].note, 60);
    EXPECT_EQ (vst2[4].running, 385);
}

TEST (ProcessorClock, ARepeatedPositionIsNoMoveBackButARealMoveBackStillResets)
{
    // Two blocks of 512 samples from quarter 8, then the third block's position.
    struct Case
    {
        const char* what;
        double third;
        bool resets;
    };
    const double end = 8.0 + 1024 / 24000.0;
    const Case cases[] = {
        { "the second block's position again", 8.0 + 512 / 24000.0, false },
        { "a little below the second block's position", 8.0 + 512 / 24000.0 - 0.5 / 96.0, false },
        { "a little below where the second block ended", end - 0.9 / 96.0, false },
        { "exactly where the second block ended", end, false },
        { "more than a tick below the second block's position", 8.0 + 512 / 24000.0 - 1.5 / 96.0, true },
        { "half a quarter back", end - 0.5, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClockRig rig;
        rig.block (8.0, true);
        rig.block (8.0 + 512 / 24000.0, true);
        const auto lastTick = rig.subscriber.ticks.back().tick;
        const auto lastRunning = rig.subscriber.ticks.back().running;
        rig.play (c.third, 2048);
        EXPECT_EQ (rig.subscriber.resets, c.resets ? 1 : 0);
        if (c.resets)
            continue;
        // Nothing is delivered twice: the count goes on with the ticks after the last one.
        ASSERT_GT (rig.subscriber.ticks.size(), static_cast<size_t> (lastRunning + 1));
        const auto& next = rig.subscriber.ticks[static_cast<size_t> (lastRunning + 1)];
        EXPECT_EQ (next.tick, lastTick + 1);
        EXPECT_EQ (next.running, lastRunning + 1);
        // And goes out where the host's position reaches that tick, in the clock's own arithmetic.
        const double quartersPerSample = 1.0 / (48000.0 * 60.0 / 120.0);
        juce::int64 reaches = 1024;
        for (double ppq = c.third;; ppq += 512.0 * 120.0 / 60.0 / 48000.0, reaches += 512)
        {
            int s = 0;
            while (s < 512 && truncToInt32 ((s * quartersPerSample + (ppq - 8.0)) / (1.0 / 96.0)) <= lastTick)
                ++s;
            if (s < 512)
            {
                reaches += s;
                break;
            }
        }
        EXPECT_EQ (next.sample, reaches);
    }
}

TEST (ProcessorClock, ARepeatedPositionAfterABlockOfMoreThanHalfAQuarterIsNoMoveBack)
{
    // Blocks of 8192 samples at 200 bpm are 0.57 quarters long: a host reporting the last block's
    // position again leaves the clock more than half a quarter ahead of it, which is still no move
    // back. The clock keeps its place: the ticks go on where the host's position reaches them.
    const double tempo = 200.0;
    const int length = 8192;
    const double quartersPerSample = tempo / 60.0 / 48000.0;
    const double quarters = length * quartersPerSample;
    ASSERT_GT (quarters, 0.5);

    ClockRig rig;
    rig.block (8.0, true, length, tempo);
    rig.block (8.0 + quarters, true, length, tempo);
    const auto lastTick = rig.subscriber.ticks.back().tick;
    const auto lastRunning = rig.subscriber.ticks.back().running;
    for (const double ppq : { 8.0 + quarters, 8.0 + 2 * quarters, 8.0 + 3 * quarters })
        rig.block (ppq, true, length, tempo);

    EXPECT_EQ (rig.subscriber.resets, 0);
    const auto& ticks = rig.subscriber.ticks;
    for (size_t i = 1; i < ticks.size(); ++i)
    {
        EXPECT_EQ (ticks[i].tick, ticks[i - 1].tick + 1) << "tick " << i;
        EXPECT_EQ (ticks[i].running, ticks[i - 1].running + 1) << "tick " << i;
    }
    // The block after the repeat starts two blocks' quarters on, and passes the last tick there.
    ASSERT_GT (ticks.size(), static_cast<size_t> (lastRunning + 1));
    int reaches = 0;
    while (truncToInt32 ((reaches * quartersPerSample + 2 * quarters) / (1.0 / 96.0)) <= lastTick)
        ++reaches;
    EXPECT_EQ (ticks[static_cast<size_t> (lastRunning + 1)].sample, 3 * length + reaches);
}
