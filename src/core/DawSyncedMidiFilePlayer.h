#pragma once

#include "core/ClockTickSubscriber.h"

#include <atomic>
#include <mutex>
#include <vector>

/** Loops one MIDI sequence in step with the host's transport, on MIDI channel 1.

    The loop follows the clock's running tick count: whenever the host starts, the loop
    starts from its beginning. The events at sequence tick k sound at running tick k + 1.

    Hand-over: setLoopSequence (message thread or generation thread, serialised by a
    mutex) prepares the new loop off the audio thread and publishes it with one atomic
    exchange; the audio thread picks it up at its next tick without waiting, allocating
    or freeing, and pushes the loop it lets go of onto a lock-free list that the next
    writer frees.
*/
class DawSyncedMidiFilePlayer : public ClockTickSubscriber
{
public:
    /** Notes held at once, and note-ons sent at one tick; note-ons beyond either are not sent,
        so every sent note can be released and a tick's messages never outgrow their array. */
    static constexpr int maxHeldNotes = 256;

    DawSyncedMidiFilePlayer();
    ~DawSyncedMidiFilePlayer();

    /** Hands over a new loop: track 0 of the file, with a length hint in ticks
        (rounded up to whole quarters; 0 or less: up to the bar line after the last event).
        A file without tracks clears the loop. */
    void setLoopSequence (int lengthHint, const juce::MidiFile& file);

    const juce::Array<juce::MidiMessage>& onClockTick (juce::int64 tick,
                                                       juce::int64 runningTickCount,
                                                       bool isPlaying,
                                                       juce::MidiBuffer& output,
                                                       double sampleOffset,
                                                       int unused) override;
    void reset() override;

    /** For the UI's play cursor; lock-free reads. */
    int getPosition() const noexcept { return position.load (std::memory_order_relaxed); }
    int getLoopLength() const noexcept { return loopLength.load (std::memory_order_relaxed); }
    bool getIsPlaying() const noexcept { return isPlaying.load (std::memory_order_relaxed); }

    /** The file last handed over (message or generation thread). */
    juce::MidiFile getMidiFile() const;

    /** The loop length in ticks that a hand-over of this file with this hint gives. */
    static int computeLoopLength (int lengthHint, const juce::MidiFile& file);

private:
    struct Event
    {
        int tick;
        juce::uint8 status;
        juce::uint8 note;
        juce::uint8 velocity;
    };

    struct Loop
    {
        juce::MidiFile midiFile;
        std::vector<Event> events;
        int loopLength = 0;
        Loop* nextRetired = nullptr;
    };

    static void deleteRetiredList (Loop* list);

    void pickUpPendingLoop() noexcept;
    void releaseHeldNotes();
    void playEventsAt (int tick);

    // Audio thread only.
    Loop* current = nullptr;
    bool resyncRequested = true;
    juce::Array<juce::MidiMessage> messages;
    int heldNotes[maxHeldNotes] {};
    int numHeldNotes = 0;

    // Hand-over slots.
    std::atomic<Loop*> pending { nullptr };
    std::atomic<Loop*> retired { nullptr }; // list of loops the audio thread let go of
    mutable std::mutex writerLock;
    Loop* lastHandedOver = nullptr; // guarded by writerLock; owned by one of the slots above or current

    std::atomic<int> position { 0 };
    std::atomic<int> loopLength { 0 };
    std::atomic<bool> isPlaying { false };

    JUCE_DECLARE_NON_COPYABLE (DawSyncedMidiFilePlayer)
};
