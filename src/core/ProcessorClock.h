#pragma once

#include "playback/ClockTickSubscriber.h"
#include "playback/TransportPosition.h"

#include <array>
#include <vector>

class SynthAudioSource;

/** Turns the host's transport into ticks, 96 per quarter note, sample-accurately inside
    each block, and hands each new tick to its subscribers.

    While the host plays, the tick follows the host's quarter position; while it is
    stopped, the clock ticks on from its own sample counter at the current tempo.
    The subscribers' messages go into the block's MIDI output and into the preview
    sound, which the clock renders into the block's audio. Non-note MIDI from the host
    passes through. Everything but construction, prepare and release runs on the audio
    thread and allocates nothing.

    A host may report a position again around the start of its roll: the position of the block
    before (or less than a tick below it), or one less than a tick short of where the block before
    ended. That is no move back: the subscribers are not reset, and the ticks already delivered are
    not delivered again; the clock goes on with the next tick once the host's position reaches it.
    Any other position behind the clock's tick is a move back, and the subscribers restart.

    A block's messages fit a fixed buffer (outputCapacityBytes, the preview queue's size).
    The clock keeps count of the notes it has started and not yet ended, and always keeps
    room for their note-offs: when a block fills up, note-ons (and the host's messages) are
    dropped first, and a note-off for a sounding note is never dropped.
*/
class ProcessorClock
{
public:
    static constexpr int ticksPerQuarter = 96;

    /** Without a sound source the clock renders no preview. */
    explicit ProcessorClock (SynthAudioSource* soundSource);
    ~ProcessorClock();

    /** Message thread, before any block: subscribers are called in insertion order. */
    void addSubscriber (ClockTickSubscriber* subscriber);

    void setHostPosition (const TransportPosition& hostPosition);
    void useDefaultTransport();

    void prepare (double sampleRate, int maximumBlockSize);
    void release();
    void resetPosition();

    /** Reads the host's MIDI (then empties it), ticks the subscribers over n samples,
        renders the preview into audio and returns the block's MIDI output. The returned
        buffer is reused by the next block. */
    const juce::MidiBuffer& processClockBlock (int n, juce::MidiBuffer& hostMidi, juce::AudioBuffer<float>& audio);

    /** Reaper delivers the ticks before the first whole quarter of a start. */
    void setHostIsReaper (bool isReaper) noexcept { hostIsReaper = isReaper; }

    double getBpm() const noexcept { return bpm; }
    double getSamplesPerTick() const noexcept { return samplesPerTick; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getTickOrigin() const noexcept { return tickOrigin; }
    juce::int64 getCurrentTick() const noexcept { return currentTick; }
    juce::int64 getRunningTickCount() const noexcept { return runningTickCount; }
    int getBackwardJumpCount() const noexcept { return backwardJumpCount; }

    /** Bytes of MIDI one block holds at most. */
    static constexpr int outputCapacityBytes = 64 * 1024;
    /** Notes started and not yet ended, as the host and the preview heard them. */
    int getNumSoundingNotes() const noexcept { return numSounding; }

private:
    /** Whether a message of this many bytes still fits the block, keeping room for the
        note-offs of the sounding notes; counts the notes it lets start and end. */
    bool admit (const juce::uint8* data, int size) noexcept;
    void updateTempoAndPosition (bool withPosition);
    /** Whether the host's position repeats that of the block before (see above). */
    bool repeatsLastBlock (double ppq) const noexcept;
    /** Whether a tick the host's position gives is held back after a repeated position. */
    bool holdsBackAfterRepeat (juce::int64 tick) noexcept;
    void computeTickOrigin();
    void distributeClockTicks (juce::int64 tick, juce::int64 runningCount, bool playing, double sampleOffset);

    TransportPosition position;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    double samplesPerTick = 0.0;
    double quartersPerSample = 0.0;
    double tickOrigin = -1.0;
    bool wasPlaying = false;
    int backwardJumpCount = 0;
    double nextTickSamplePos = 0.0;
    juce::int64 sampleCounter = 0;
    juce::int64 currentTick = -1;
    juce::int64 lastDeliveredTick = -1;
    juce::int64 runningTickCount = 0;
    bool originAdjusted = false;
    bool hostIsReaper = false;

    // Where the last playing block started and ended, in the host's quarters; whether this
    // block's position repeats it; whether ticks wait for the host to pass the last delivered one.
    bool lastBlockPlayed = false;
    double lastBlockPpq = 0.0;
    double lastBlockEndPpq = 0.0;
    bool positionRepeated = false;
    bool holdingAfterRepeat = false;

    SynthAudioSource* soundSource = nullptr;
    std::vector<ClockTickSubscriber*> subscribers;
    juce::MidiBuffer output;
    std::array<juce::uint16, 16 * 128> soundingCounts{}; // per channel and note
    int numSounding = 0;

    JUCE_DECLARE_NON_COPYABLE (ProcessorClock)
};
