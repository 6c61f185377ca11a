#include "playback/DawSyncedMidiFilePlayer.h"

#include "harmony/TimeSignature.h"
#include "playback/TransportPosition.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int ticksPerQuarter = 96;

// One tick sends at most: the release of every held note (maxHeldNotes) or, without a release,
// the note-offs of the notes held before it (maxHeldNotes); maxNoteOnsPerTick note-ons; and a
// note-off for each of those. The array is sized for that once and never grows on the audio
// thread.
constexpr int maxNoteOnsPerTick = DawSyncedMidiFilePlayer::maxHeldNotes;
constexpr int messageCapacity = 3 * DawSyncedMidiFilePlayer::maxHeldNotes + 16;
static_assert (DawSyncedMidiFilePlayer::maxHeldNotes + 2 * maxNoteOnsPerTick <= messageCapacity);

int barLengthFor (const juce::MidiFile& file)
{
    int numerator = 4, denominator = 4;
    getTimeSignature (file, numerator, denominator);

    const auto ratio = 4.0 / denominator;
    const auto barLength = truncToInt32 (numerator * (denominator * ticksPerQuarter / 4) * ratio * ratio);

    // A metre whose bar comes to no length (numerator 0, say) plays as 4/4.
    return barLength > 0 ? barLength : 4 * ticksPerQuarter;
}

/** The unit a length hint is rounded up to: a quarter note, or the beat of the file's metre
    when that is shorter (an eighth in 3/8 or 7/8), so that an odd number of such bars keeps
    its length. */
int hintUnitFor (const juce::MidiFile& file)
{
    int numerator = 4, denominator = 4;
    getTimeSignature (file, numerator, denominator);
    const int beat = denominator > 4 ? 4 * ticksPerQuarter / denominator : ticksPerQuarter;
    return beat > 0 ? beat : ticksPerQuarter;
}
} // namespace

DawSyncedMidiFilePlayer::DawSyncedMidiFilePlayer()
{
    messages.ensureStorageAllocated (messageCapacity);
    current = new Loop();
    lastHandedOver = current;
}

DawSyncedMidiFilePlayer::~DawSyncedMidiFilePlayer()
{
    delete pending.exchange (nullptr);
    deleteRetiredList (retired.exchange (nullptr));
    delete current;
}

void DawSyncedMidiFilePlayer::deleteRetiredList (Loop* list)
{
    while (list != nullptr)
        delete std::exchange (list, list->nextRetired);
}

int DawSyncedMidiFilePlayer::computeLoopLength (int lengthHint, const juce::MidiFile& file)
{
    if (file.getNumTracks() == 0)
        return 0;

    const auto lastTimestamp = file.getLastTimestamp();

    if (lengthHint > 0)
    {
        const auto unit = hintUnitFor (file);
        const auto len = ((lengthHint - 1) / unit + 1) * unit;
        const auto lastTime = truncToInt32 (lastTimestamp - 1.0);
        if (lastTime <= len)
            return len;

        // The smallest multiple of len, at least twice len, that is not below lastTime.
        const auto multiple = std::max<juce::int64> (2, (static_cast<juce::int64> (lastTime) + len - 1) / len);
        return static_cast<int> (std::min<juce::int64> (multiple * len, std::numeric_limits<int>::max()));
    }

    const auto barLength = barLengthFor (file);
    const auto lastTime = truncToInt32 (std::max (lastTimestamp - 1.0, 0.0));
    const auto loop = static_cast<juce::int64> (lastTime) - (lastTime % barLength) + barLength;
    return static_cast<int> (std::min<juce::int64> (loop, std::numeric_limits<int>::max()));
}

void DawSyncedMidiFilePlayer::setLoopSequence (int lengthHint, const juce::MidiFile& file)
{
    auto loop = std::make_unique<Loop>();
    loop->midiFile = file;
    loop->loopLength = computeLoopLength (lengthHint, file);

    if (file.getNumTracks() > 0)
    {
        // Only the messages the player acts on: notes outside the drum channel, at or after tick 0.
        const auto& track = *file.getTrack (0);
        loop->events.reserve (static_cast<size_t> (track.getNumEvents()));

        for (const auto* holder : track)
        {
            const auto& m = holder->message;
            const auto time = m.getTimeStamp();
            if (! (time >= 0.0) || m.getRawDataSize() < 3)
                continue;

            const auto* raw = m.getRawData();
            const auto type = raw[0] & 0xF0;
            if ((type != 0x80 && type != 0x90) || (raw[0] & 0x0F) == 9)
                continue;

            loop->events.push_back ({ truncToInt32 (time), raw[0], raw[1], raw[2] });
        }

        std::stable_sort (loop->events.begin(), loop->events.end(),
                          [] (const Event& a, const Event& b) { return a.tick < b.tick; });
    }

    const std::lock_guard<std::mutex> guard (writerLock);

    // The audio thread parks the loops it let go of in `retired`; free them here, off the audio thread.
    deleteRetiredList (retired.exchange (nullptr, std::memory_order_acq_rel));

    lastHandedOver = loop.get();
    // A loop still pending was never seen by the audio thread: it can go at once.
    delete pending.exchange (loop.release(), std::memory_order_acq_rel);
}

juce::MidiFile DawSyncedMidiFilePlayer::getMidiFile() const
{
    const std::lock_guard<std::mutex> guard (writerLock);
    return lastHandedOver->midiFile;
}

void DawSyncedMidiFilePlayer::pickUpPendingLoop() noexcept
{
    if (auto* next = pending.exchange (nullptr, std::memory_order_acq_rel))
    {
        // Nothing is freed here: the old loop goes onto the retired list for the writers.
        auto* old = current;
        auto* head = retired.load (std::memory_order_relaxed);
        do
            old->nextRetired = head;
        while (! retired.compare_exchange_weak (head, old, std::memory_order_release, std::memory_order_relaxed));

        current = next;
        loopLength = next->loopLength;
        resyncRequested = true;
    }
}

void DawSyncedMidiFilePlayer::releaseHeldNotes()
{
    for (int i = 0; i < numHeldNotes; ++i)
        messages.add (juce::MidiMessage::noteOff (1, heldNotes[i] & 0x7F, (juce::uint8)0));
    numHeldNotes = 0;
}

void DawSyncedMidiFilePlayer::playEventsAt (int tick)
{
    const auto& events = current->events;
    auto it = std::lower_bound (events.begin(), events.end(), tick, [] (const Event& e, int t) { return e.tick < t; });

    int noteOns = 0;
    for (; it != events.end() && it->tick == tick; ++it)
    {
        const auto note = it->note & 0x7F;
        const bool isNoteOn = (it->status & 0xF0) == 0x90 && it->velocity > 0;

        if (isNoteOn)
        {
            // Beyond what can be held, or beyond the note-ons one tick sends, a note-on is not
            // sent: every note sent can be released, and the messages fit their array.
            if (numHeldNotes == maxHeldNotes || noteOns == maxNoteOnsPerTick)
                continue;
            ++noteOns;
            messages.add (juce::MidiMessage::noteOn (1, note, (juce::uint8)std::min<int> (it->velocity, 127)));
            heldNotes[numHeldNotes++] = note;
            continue;
        }

        auto* end = heldNotes + numHeldNotes;
        auto* found = std::find (heldNotes, end, note);
        if (found == end)
            continue;

        std::copy (found + 1, end, found);
        --numHeldNotes;
        messages.add (juce::MidiMessage::noteOff (1, note, (juce::uint8)0));
    }
}

const juce::Array<juce::MidiMessage>& DawSyncedMidiFilePlayer::onClockTick (juce::int64, juce::int64 runningTickCount,
                                                                            bool playing, juce::MidiBuffer&, double, int)
{
    messages.clearQuick();
    isPlaying = playing;
    pickUpPendingLoop();

    const auto length = current->loopLength;
    auto pos = position;
    bool flush = pos == 0;

    if (resyncRequested)
    {
        resyncRequested = false;
        flush = true;
        pos = length > 0 ? static_cast<int> (runningTickCount % length) : 0;
    }

    if (playing && pos >= length)
    {
        pos = 0;
        flush = true;
    }

    if (! playing || flush)
        releaseHeldNotes();

    if (! playing || runningTickCount <= 0 || length <= 0)
    {
        position = 0;
        publishPlayState (position, loopLength, isPlaying);
        return messages;
    }

    playEventsAt (pos);
    position = pos + 1;
    publishPlayState (position, loopLength, isPlaying);
    return messages;
}

void DawSyncedMidiFilePlayer::reset()
{
    position = 0;
    publishPlayState (position, loopLength, isPlaying);
}

void DawSyncedMidiFilePlayer::publishPlayState (int pos, int length, bool playing) noexcept
{
    constexpr juce::uint64 mask = 0x7FFFFFFF;
    const auto word = (static_cast<juce::uint64> (std::max (0, pos)) & mask)
                      | ((static_cast<juce::uint64> (std::max (0, length)) & mask) << 31) | (playing ? (juce::uint64)1 << 62 : 0);
    playState.store (word, std::memory_order_release);
}

DawSyncedMidiFilePlayer::PlayState DawSyncedMidiFilePlayer::getPlayState() const noexcept
{
    constexpr juce::uint64 mask = 0x7FFFFFFF;
    const auto word = playState.load (std::memory_order_acquire);
    return { static_cast<int> (word & mask), static_cast<int> ((word >> 31) & mask), ((word >> 62) & 1) != 0 };
}
