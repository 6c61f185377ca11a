/*
 * Turns transport updates and audio blocks into delivered ticks. setHostPosition and
 * useDefaultTransport recompute the tempo-derived rates and, for a playing host, align the clock's
 * tick with the host's position, telling repeated positions apart from moves back.
 * processClockBlock then walks the block sample by sample. It takes each tick from the host
 * position while playing, or from the sample schedule in nextTickSamplePos while stopped, and
 * passes new ticks to distributeClockTicks. Every message, whether the host's or a subscriber's,
 * goes through admit, which keeps the output within outputCapacityBytes. The tick, the last
 * delivered tick and the last block's range carry state from one block to the next.
 */
#include "core/ProcessorClock.h"

#include "core/SynthAudioSource.h"

#include <algorithm>
#include <cmath>

namespace
{
// The double nearest 1/96: positions are divided by it, not multiplied by 96, so that
// ticks land on the same samples as the original arithmetic.
constexpr double oneTick = 1.0 / 96.0;

// What one event costs in a MIDI buffer besides its bytes: its sample position and its size.
constexpr int eventOverheadBytes = static_cast<int> (sizeof (juce::int32) + sizeof (juce::uint16));
// The room kept for each sounding note: three bytes plus 4 + 2 of overhead, so 9 bytes.
constexpr int noteOffBytes = 3 + eventOverheadBytes;

// Each message admitted to the output is also queued for the preview, so the queue must be at
// least as large.
static_assert (ProcessorClock::outputCapacityBytes <= SynthAudioSource::queueCapacityBytes,
               "the preview queue takes every message the output takes");

// Keeps the low 32 bits as a signed value, matching the 32-bit truncated ticks it is compared
// with: 2^32 + 5 gives 5, and -1 stays -1.
juce::int64 low32 (juce::int64 value) noexcept
{
    return static_cast<juce::int32> (static_cast<juce::uint32> (static_cast<juce::uint64> (value)));
}
} // namespace

ProcessorClock::ProcessorClock (SynthAudioSource* source)
    : soundSource (source)
{
    // Reserved up front so that addEvent on the audio thread stays within the storage, since admit
    // never lets a block exceed this size.
    output.ensureSize (outputCapacityBytes);
    // At the default 44100 Hz and 120 bpm this gives 22050 samples per quarter, or 229.6875
    // samples per tick.
    updateTempoAndPosition (false);
}

ProcessorClock::~ProcessorClock() = default;

void ProcessorClock::addSubscriber (ClockTickSubscriber* subscriber)
{
    // Null and repeated subscribers are ignored, so each subscriber hears each tick once.
    if (subscriber != nullptr && std::find (subscribers.begin(), subscribers.end(), subscriber) == subscribers.end())
        subscribers.push_back (subscriber);
}

void ProcessorClock::setHostPosition (const TransportPosition& hostPosition)
{
    position = hostPosition;
    updateTempoAndPosition (true);
}

void ProcessorClock::useDefaultTransport()
{
    position = defaultTransportSettings();
    updateTempoAndPosition (false);
}

void ProcessorClock::prepare (double newSampleRate, int maximumBlockSize)
{
    // Zero, negative, NaN or infinite rates keep the previous rate.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    updateTempoAndPosition (false);

    if (soundSource != nullptr)
        soundSource->prepareToPlay (maximumBlockSize, sampleRate);
}

void ProcessorClock::release()
{
    if (soundSource != nullptr)
        soundSource->releaseResources();
}

void ProcessorClock::resetPosition()
{
    // The tick origin of -1 makes the next playing position fix a new origin, and the currentTick
    // of -1 makes the first computed tick count as new.
    sampleCounter = 0;
    currentTick = -1;
    nextTickSamplePos = 0.0;
    tickOrigin = -1.0;
    lastBlockPlayed = false;
    holdingAfterRepeat = false;
}

bool ProcessorClock::repeatsLastBlock (double ppq) const noexcept
{
    if (! lastBlockPlayed)
        return false;
    // Example: the last block started at 4.0 and, at 512 samples of 22050 per quarter, ended at
    // about 4.0232. Positions from 4.0 - 1/96 up to 4.0, or from about 4.0128 up to 4.0232, count
    // as repeats.
    const bool againOrJustBelow = ppq <= lastBlockPpq && ppq >= lastBlockPpq - oneTick;
    const bool justShortOfItsEnd = ppq < lastBlockEndPpq && ppq >= lastBlockEndPpq - oneTick;
    return againOrJustBelow || justShortOfItsEnd;
}

bool ProcessorClock::holdsBackAfterRepeat (juce::int64 tick) noexcept
{
    // Holding begins on a repeated block whose tick is behind the last delivered one, and lasts
    // until a tick passes it. With tick 10 last delivered, ticks 9 and 10 are held, and 11 clears
    // the hold and is delivered.
    if (! holdingAfterRepeat && ! (positionRepeated && tick < lastDeliveredTick))
        return false;
    holdingAfterRepeat = tick <= lastDeliveredTick;
    return holdingAfterRepeat;
}

void ProcessorClock::updateTempoAndPosition (bool withPosition)
{
    positionRepeated = false;
    bpm = position.bpm == 0.0 ? 120.0 : position.bpm;
    const auto samplesPerQuarter = sampleRate * 60.0 / bpm;
    samplesPerTick = samplesPerQuarter / ticksPerQuarter;
    quartersPerSample = 1.0 / samplesPerQuarter;

    // A stopped transport or a tempo-only update leaves the tick to the sample schedule.
    if (! withPosition || ! position.isPlaying)
        return;

    if (tickOrigin < 0.0)
        computeTickOrigin();

    auto rel = position.ppqPosition - tickOrigin;

    // A position the host reports again is no move back; any other one behind the last block's
    // end is, and the ticks held after an earlier repeat go as well.
    positionRepeated = repeatsLastBlock (position.ppqPosition);
    if (! positionRepeated && lastBlockPlayed && position.ppqPosition < lastBlockEndPpq)
        holdingAfterRepeat = false;

    // The clock's tick lies more than half a quarter beyond the host: the host jumped back.
    if (! positionRepeated && static_cast<double> (low32 (currentTick)) / 96.0 - 0.5 > rel)
    {
        // Counts jumps during one run of playing; while it is above zero, computeTickOrigin keeps
        // the raw position as the origin.
        backwardJumpCount = wasPlaying ? backwardJumpCount + 1 : 0;
        resetPosition();
        computeTickOrigin();
        rel = 0.0;
    }

    if (currentTick < 0)
        return;

    // g is the tick the host position implies, less one while no tick is scheduled, minus the
    // clock's tick. If the host is ahead, the next scheduled tick falls due now; if it is behind,
    // the schedule moves out by one tick.
    const auto g =
        static_cast<juce::int64> (truncToInt32 (rel / oneTick)) - (nextTickSamplePos == 0.0 ? 1 : 0) - low32 (currentTick);

    if (g > 0)
        nextTickSamplePos = static_cast<double> (sampleCounter);
    else if (g < 0)
        nextTickSamplePos += samplesPerTick;
}

void ProcessorClock::computeTickOrigin()
{
    const auto ppq = position.ppqPosition;
    tickOrigin = ppq;

    // A negative or NaN position puts the origin one tick past zero, so earlier ticks come out
    // negative.
    if (ppq < 0.0 || std::isnan (ppq))
    {
        originAdjusted = true;
        if (backwardJumpCount <= 0)
            tickOrigin = oneTick;
    }
    else if (static_cast<double> (truncToInt32 (ppq)) != ppq)
    {
        originAdjusted = true;
        if (backwardJumpCount <= 0)
            tickOrigin = std::trunc (ppq) + 1.0 + oneTick;
    }

    // With Reaper, the negative ticks before the origin are delivered too.
    if (hostIsReaper)
        originAdjusted = false;
}

const juce::MidiBuffer& ProcessorClock::processClockBlock (int n, juce::MidiBuffer& hostMidi, juce::AudioBuffer<float>& audio)
{
    output.clear();

    // Host MIDI passes through, except notes: the plug-in's notes are its own.
    for (const auto meta : hostMidi)
    {
        // The host's note-ons and note-offs are dropped; its other messages pass only when admit
        // finds room.
        const auto type = meta.numBytes > 0 ? (meta.data[0] & 0xF0) : 0;
        if (type != 0x80 && type != 0x90 && admit (meta.data, meta.numBytes))
            output.addEvent (meta.data, meta.numBytes, meta.samplePosition);
    }

    const bool isPlaying = position.isPlaying;
    // A new start clears the tick state, so the running count starts again from zero.
    if (isPlaying && ! wasPlaying)
    {
        backwardJumpCount = 0;
        currentTick = -1;
        lastDeliveredTick = -1;
        runningTickCount = 0;
        wasPlaying = true;
        holdingAfterRepeat = false;
    }

    const auto rel = position.ppqPosition - tickOrigin;

    for (int s = 0; s < n; ++s)
    {
        bool newTick = false;

        if (isPlaying)
        {
            // Example: at rel 0 and sample 230, 230 / 22050 quarters divided by 1/96 is about
            // 1.0014, which gives tick 1.
            const auto t = static_cast<juce::int64> (truncToInt32 ((s * quartersPerSample + rel) / oneTick));
            if (t != currentTick)
            {
                currentTick = t;
                newTick = true;
            }
        }

        // Converting a double beyond the uint64 range is undefined, so a schedule at 9e18 or
        // beyond counts as never due.
        const auto due =
            nextTickSamplePos < 9.0e18 ? static_cast<juce::uint64> (nextTickSamplePos) : std::numeric_limits<juce::uint64>::max();
        // While stopped, each due sample advances the tick by one; while playing, only the
        // schedule moves on.
        if (static_cast<juce::uint64> (sampleCounter + s) >= due)
        {
            if (! isPlaying)
            {
                ++currentTick;
                newTick = true;
            }
            nextTickSamplePos += samplesPerTick;
        }

        // Negative ticks of an adjusted origin are skipped. holdsBackAfterRepeat, which updates
        // the hold, is asked only while playing.
        if (newTick && ! (originAdjusted && currentTick < 0) && ! (isPlaying && holdsBackAfterRepeat (currentTick)))
        {
            // A tick behind the last delivered one is a move back, so the subscribers restart
            // before receiving it.
            if (lastDeliveredTick > currentTick)
                for (auto* subscriber : subscribers)
                    subscriber->reset();

            distributeClockTicks (currentTick, runningTickCount, isPlaying, s);
            ++runningTickCount;
            lastDeliveredTick = currentTick;
        }
    }

    sampleCounter += n;
    hostMidi.clear();

    lastBlockPlayed = isPlaying;
    lastBlockPpq = position.ppqPosition;
    // The next block's repeatsLastBlock compares against this range.
    lastBlockEndPpq = position.ppqPosition + n * quartersPerSample;

    // Rendering comes after every tick, so the preview plays this block's queued messages.
    if (soundSource != nullptr)
        soundSource->renderBlock (audio, 0, n);

    if (! isPlaying && wasPlaying)
    {
        wasPlaying = false;
        backwardJumpCount = 0;
        originAdjusted = false;
        holdingAfterRepeat = false;
    }

    return output;
}

void ProcessorClock::distributeClockTicks (juce::int64 tick, juce::int64 runningCount, bool playing, double sampleOffset)
{
    // The fractional offset is cut to the sample index the buffers take.
    const auto samplePosition = static_cast<int> (sampleOffset);

    for (auto* subscriber : subscribers)
    {
        const auto& messages = subscriber->onClockTick (tick, runningCount, playing, output, sampleOffset, -1000);

        for (const auto& message : messages)
        {
            // The preview queue takes the same messages as the output and is as large: what
            // fits one fits the other.
            if (! admit (message.getRawData(), message.getRawDataSize()))
                continue;
            output.addEvent (message, samplePosition);
            if (soundSource != nullptr)
                soundSource->addMessageToQueue (message, samplePosition);
        }
    }
}

bool ProcessorClock::admit (const juce::uint8* data, int size) noexcept
{
    const auto bytes = size + eventOverheadBytes;
    const auto free = outputCapacityBytes - static_cast<int> (output.data.size());
    // For example, ten sounding notes keep 90 bytes free.
    const auto reserved = numSounding * noteOffBytes;

    // Messages under three bytes are treated as non-note messages.
    const auto status = size >= 3 ? data[0] : 0;
    const auto type = status & 0xF0;
    if (type != 0x80 && type != 0x90)
        return free - bytes >= reserved;

    // Indexed by channel times 128 plus the note: channel index 2, note 60 gives slot 316.
    auto& count = soundingCounts[static_cast<size_t> ((status & 0x0F) * 128 + (data[1] & 0x7F))];
    // A note-on with velocity 0 falls through and is handled as a note-off.
    if (type == 0x90 && data[2] > 0)
    {
        // A note starts only when its note-off will fit as well.
        if (free - bytes < reserved + noteOffBytes || count == std::numeric_limits<juce::uint16>::max())
            return false;
        ++count;
        ++numSounding;
        return true;
    }

    // A note-off of a sounding note always fits: its room was kept.
    if (count > 0)
    {
        --count;
        --numSounding;
        return true;
    }
    // A note-off for a note that is not sounding (its note-on did not fit) changes nothing.
    return free - bytes >= reserved;
}
