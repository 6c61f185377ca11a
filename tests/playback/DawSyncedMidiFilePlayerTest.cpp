/*
 * Tests the MIDI file player that follows a running clock count. The tests cover loop length from
 * a length hint and the file's metre, the ticks at which notes start and end, release of held
 * notes on stop and at the loop end, and hand-over of new loops from other threads while an audio
 * thread ticks. Each test feeds running counts to onClockTick and reads the messages it returns,
 * and checks position and length through getPlayState, getPosition and getLoopLength.
 */
#include "playback/DawSyncedMidiFilePlayer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Builds a file with one note 60 from tick 0 to lastTick. A time signature track is added only for
// a metre other than 4/4, so the 4/4 rows use a file without one.
juce::MidiFile fileWithLastEventAt (int lastTick, int numerator = 4, int denominator = 4)
{
    auto file = makeMidiFile ({ { 60, 0, lastTick } });
    if (numerator != 4 || denominator != 4)
    {
        juce::MidiMessageSequence meta;
        meta.addEvent (juce::MidiMessage::timeSignatureMetaEvent (numerator, denominator), 0.0);
        file.addTrack (meta);
    }
    return file;
}

/** Ticks the player as the clock does, with a running count. */
std::vector<juce::MidiMessage> tick (DawSyncedMidiFilePlayer& player, juce::int64 running, bool playing = true)
{
    juce::MidiBuffer unused;
    const auto& messages = player.onClockTick (running, running, playing, unused, 0.0, -1000);
    return { messages.begin(), messages.end() };
}
} // namespace

TEST (DawSyncedMidiFilePlayer, LoopLengthTable)
{
    struct Case
    {
        int hint, lastTick, numerator, denominator, expected;
    };
    // With hint 384, a last tick of 700 rounds up to 768 and 1200 to 1536, the least multiple of
    // the hint that reaches the last event. Without a hint (0 or -1) whole bars are used: 384
    // ticks in 4/4 and 288 in 3/4, so 300 gives 576. A numerator of 0 gives 384. Hint 100 becomes
    // 192 in x/4 but 144 in 3/8.
    const Case cases[] = {
        { 384, 384, 4, 4, 384 },
        { 384, 700, 4, 4, 768 },
        { 384, 1200, 4, 4, 1536 },
        { 100, 50, 4, 4, 192 },
        { 0, 384, 4, 4, 384 },
        { 0, 385, 4, 4, 768 },
        { -1, 300, 3, 4, 576 },
        { 0, 100, 0, 4, 384 },
        { 0, 1, 4, 4, 384 },
        // A hint in a metre of eighths keeps whole eighths: an odd number of 3/8 or 7/8 bars
        // is not stretched to the next quarter.
        { 144, 144, 3, 8, 144 },
        { 432, 432, 3, 8, 432 },
        { 432, 863, 3, 8, 864 },
        { 1008, 1008, 7, 8, 1008 },
        { 100, 50, 3, 8, 144 },
        { 100, 50, 3, 4, 192 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (
            DawSyncedMidiFilePlayer::computeLoopLength (c.hint, fileWithLastEventAt (c.lastTick, c.numerator, c.denominator)),
            c.expected)
            << "hint " << c.hint << " last " << c.lastTick << " " << c.numerator << "/" << c.denominator;

    // A file with no tracks gives length 0 whatever the hint.
    EXPECT_EQ (DawSyncedMidiFilePlayer::computeLoopLength (384, juce::MidiFile()), 0);
}

TEST (DawSyncedMidiFilePlayer, PlaysOneTickLateOnChannelOneAndReleasesAtTheLoopEnd)
{
    DawSyncedMidiFilePlayer player;
    player.setLoopSequence (384, makeMidiFile ({ { 60, 0, 96, 5 }, { 36, 0, 96, 10 } }));

    // Running count 0 gives nothing; the note at tick 0 comes out at count 1.
    EXPECT_TRUE (tick (player, 0).empty());
    const auto first = tick (player, 1);
    ASSERT_EQ (first.size(), 1u);
    EXPECT_TRUE (first[0].isNoteOn());
    // Only note 60 comes out, on channel 1; the note 36 entry yields nothing in this test.
    EXPECT_EQ (first[0].getChannel(), 1);
    EXPECT_EQ (first[0].getNoteNumber(), 60);

    for (juce::int64 r = 2; r < 97; ++r)
        EXPECT_TRUE (tick (player, r).empty()) << r;
    // The note ending at tick 96 is released at running count 97, with the same one-tick delay.
    const auto off = tick (player, 97);
    ASSERT_EQ (off.size(), 1u);
    EXPECT_TRUE (off[0].isNoteOff());
    EXPECT_EQ (player.getLoopLength(), 384);
}

TEST (DawSyncedMidiFilePlayer, RepeatedNoteKeepsOneHeldUntilTheLoopEnds)
{
    juce::MidiMessageSequence track;
    // Two note-ons of 60 come with no off between them and then a single off. The player passes
    // both note-ons but only one off, so one instance is still held at the loop end.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 0);
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 10);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 20);
    track.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8)0), 30); // velocity 0, not held: nothing
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);

    DawSyncedMidiFilePlayer player;
    player.setLoopSequence (96, file);

    int ons = 0, offs = 0;
    // Counts 0 to 96 cover one full pass of the 96-tick loop.
    for (juce::int64 r = 0; r <= 96; ++r)
        for (const auto& m : tick (player, r))
            (m.isNoteOn() ? ons : offs) += 1;
    EXPECT_EQ (ons, 2);
    EXPECT_EQ (offs, 1);

    // Running count 97 starts the second pass: the note still held is released first.
    const auto wrap = tick (player, 97);
    // The release comes before the restart, so the note-off of the held 60 cannot end the newly
    // started 60.
    ASSERT_EQ (wrap.size(), 2u);
    EXPECT_TRUE (wrap[0].isNoteOff());
    EXPECT_TRUE (wrap[1].isNoteOn());
}

TEST (DawSyncedMidiFilePlayer, StopReleasesOnceAndHandOverResyncs)
{
    DawSyncedMidiFilePlayer player;
    player.setLoopSequence (384, makeMidiFile ({ { 60, 0, 200 }, { 64, 0, 200 } }));
    tick (player, 0);
    tick (player, 1);

    // The first stopped tick releases both held notes and the second releases nothing, and the
    // position goes back to 0.
    EXPECT_EQ (tick (player, 2, false).size(), 2u);
    EXPECT_TRUE (tick (player, 3, false).empty());
    EXPECT_EQ (player.getPosition(), 0);

    // A new loop during playback continues in phase with the running count.
    player.setLoopSequence (384, makeMidiFile ({ { 72, 232, 240 } }));
    // Count 1000 is 232 past the last whole loop (2 x 384 = 768), so the new loop plays its note
    // at tick 232 and leaves the position at 233.
    const auto resync = tick (player, 1000);
    ASSERT_EQ (resync.size(), 1u);
    EXPECT_EQ (resync[0].getNoteNumber(), 72);
    EXPECT_EQ (player.getPosition(), 233);

    // A file without tracks clears the loop.
    player.setLoopSequence (-1, juce::MidiFile());
    const auto cleared = tick (player, 1001);
    ASSERT_EQ (cleared.size(), 1u);
    EXPECT_TRUE (cleared[0].isNoteOff());
    EXPECT_EQ (player.getLoopLength(), 0);
}

TEST (DawSyncedMidiFilePlayer, HandOversFromTwoThreadsWhileTheAudioThreadTicks)
{
    DawSyncedMidiFilePlayer player;
    std::atomic<bool> done{ false };
    std::atomic<juce::int64> ticks{ 0 };

    // The audio thread publishes each count only after its tick returns, so the main thread can
    // wait for ticks that began after the writers finished.
    std::thread audio (
        [&]
        {
            juce::MidiBuffer unused;
            while (! done.load())
            {
                const auto r = ticks.load();
                player.onClockTick (r, r, true, unused, 0.0, -1000);
                ticks.store (r + 1);
            }
        });

    auto writer = [&] (int base)
    {
        // Both writers end at i = 299 with the same hint and note times and differ only in pitch,
        // so the expected length does not depend on which writer finishes last.
        for (int i = 0; i < 300; ++i)
            player.setLoopSequence (96 * (1 + i % 4), makeMidiFile ({ { base + i % 12, i % 96, i % 96 + 10 } }));
    };
    std::thread a (writer, 40), b (writer, 70);
    a.join();
    b.join();

    // The last hand-over is taken at the next tick, whatever the audio thread was doing.
    const auto ticksAfterWriters = ticks.load();
    // Waiting for two more counts means at least one whole tick began after both writers returned.
    while (ticks.load() < ticksAfterWriters + 2)
        std::this_thread::yield();
    done = true;
    audio.join();

    // Uses the same hint and note times as the final hand-over, with pitch 0 in place of base +
    // 299 % 12.
    const auto lastLength =
        DawSyncedMidiFilePlayer::computeLoopLength (96 * (1 + 299 % 4), makeMidiFile ({ { 0, 299 % 96, 299 % 96 + 10 } }));
    EXPECT_EQ (player.getLoopLength(), lastLength);
    EXPECT_EQ (player.getMidiFile().getNumTracks(), 1);
}

TEST (DawSyncedMidiFilePlayer, PlayStateIsReadAsOneSnapshotWhileLoopsChange)
{
    // Loops of very different lengths replace each other while the audio thread plays: a reader
    // must never see the position of one loop with the length of the other.
    DawSyncedMidiFilePlayer player;
    const auto shortLoop = fileWithLastEventAt (96);      // one bar
    const auto longLoop = fileWithLastEventAt (384 * 40); // forty bars
    // The loops alternate between lengths 384 and 15360. A read mixing the two would show either
    // an unknown length or a position beyond the length.
    player.setLoopSequence (-1, longLoop);

    std::atomic<bool> done{ false };
    std::thread audio (
        [&]
        {
            juce::MidiBuffer unused;
            for (juce::int64 t = 1; ! done.load(); ++t)
                player.onClockTick (t, t, true, unused, 0.0, 0);
        });

    int torn = 0, seenPlaying = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    for (int i = 0; seenPlaying < 200000 && juce::Time::getMillisecondCounter() < deadline; ++i)
    {
        // Every 50 reads the loop swaps between the short and the long file.
        if (i % 50 == 0)
            player.setLoopSequence (-1, (i / 50) % 2 == 0 ? shortLoop : longLoop);
        const auto state = player.getPlayState();
        if (! state.isPlaying)
            continue;
        ++seenPlaying;
        const bool knownLength = state.loopLength == 384 || state.loopLength == 384 * 40;
        // A read counts as torn when its length is neither loop's length or its position exceeds
        // its length.
        torn += (! knownLength || state.position > state.loopLength) ? 1 : 0;
    }
    done = true;
    audio.join();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (seenPlaying, 0);

    // Stopped: the flag goes down with the position, in the same word.
    juce::MidiBuffer unused;
    player.onClockTick (0, 0, false, unused, 0.0, 0);
    const auto stopped = player.getPlayState();
    EXPECT_FALSE (stopped.isPlaying);
    EXPECT_EQ (stopped.position, 0);
}
