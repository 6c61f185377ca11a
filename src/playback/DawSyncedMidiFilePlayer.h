#pragma once

#include "playback/ClockTickSubscriber.h"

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
        (rounded up to whole quarters, or whole beats of a metre whose beat is shorter; 0 or
        less: up to the bar line, in the file's metre, after the last event).
        A file without tracks clears the loop. */
    void setLoopSequence (int lengthHint, const juce::MidiFile& file);

    const juce::Array<juce::MidiMessage>& onClockTick (juce::int64 tick, juce::int64 runningTickCount, bool isPlaying,
                                                       juce::MidiBuffer& output, double sampleOffset, int unused) override;
    void reset() override;

    /** Where the loop stands, as the audio thread left it after one tick. */
    struct PlayState
    {
        int position = 0;   // the next tick of the loop to play
        int loopLength = 0; // ticks; 0 while there is no loop
        bool isPlaying = false;
    };

    /** Position, loop length and playing flag of one and the same tick, read in one lock-free
        load (the UI's play cursor reads this, never the three values one by one). */
    PlayState getPlayState() const noexcept;

    int getPosition() const noexcept { return getPlayState().position; }
    int getLoopLength() const noexcept { return getPlayState().loopLength; }
    bool getIsPlaying() const noexcept { return getPlayState().isPlaying; }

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
    /** Audio thread: publishes the state of this tick as one word. */
    void publishPlayState (int pos, int length, bool playing) noexcept;
    void releaseHeldNotes();
    void playEventsAt (int tick);

    // Audio thread only.
    Loop* current = nullptr;
    bool resyncRequested = true;
    juce::Array<juce::MidiMessage> messages;
    int heldNotes[maxHeldNotes]{};
    int numHeldNotes = 0;

    // Hand-over slots.
    std::atomic<Loop*> pending{ nullptr };
    std::atomic<Loop*> retired{ nullptr }; // list of loops the audio thread let go of
    mutable std::mutex writerLock;
    Loop* lastHandedOver = nullptr; // guarded by writerLock; owned by one of the slots above or current

    // Audio thread only, apart from the published word.
    int position = 0;
    int loopLength = 0;
    bool isPlaying = false;
    /** position (bits 0 … 30), loop length (bits 31 … 61), playing (bit 62). */
    std::atomic<juce::uint64> playState{ 0 };

    JUCE_DECLARE_NON_COPYABLE (DawSyncedMidiFilePlayer)
};
