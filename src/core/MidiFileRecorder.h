#pragma once

#include "playback/TransportPosition.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

/** Collects the notes of one run of the page engine (a "take") and turns them into a
    MIDI file at 96 ticks per quarter note.

    Events sit at absolute ticks from the start of the take; when the caller's tick jumps
    back (a loop), counting goes on forward. Finishing the take removes notes of two ticks
    or less, pulls note ends one tick after a sixteenth back onto it, cuts a take that
    ended just after a bar line back to it, and gives each MIDI channel its own track when
    more than one was used. A take aligned to bars in a metre other than 4/4 carries that
    time signature.

    Threads: a take is recorded and finalised on the thread that renders it, without a lock.
    The finished take is published as an immutable copy; getMidiFile and the exports (message
    thread) read that copy, never the take being recorded. The recording flag and the counts of
    sounding notes are atomics the message thread may read at any time to draw the take.
*/
class MidiFileRecorder : public juce::ActionBroadcaster
{
public:
    static constexpr int ticksPerQuarterNote = 96;

    MidiFileRecorder();
    ~MidiFileRecorder() override;

    /** Ends any take at once without finishing it; sends "midiFileRecorderReset". */
    void reset();

    void startRecording (bool alignToBars, const TransportPosition* position = nullptr);
    void setPosition (juce::int64 tick, const TransportPosition* position = nullptr);
    void updateTimeSignature (const TransportPosition& position);

    /** Channel 1..16; the time stamp counts ticks back from the current position. */
    void recordNoteOn (int channel, int note, int velocity, double timeStamp);
    void recordNoteOff (int channel, int note, double timeStamp);

    /** Two pitch-wheel events on channel 1 at end − 1 and end, so that the take reaches end;
        every track of the finished take then ends at end + 1, the take's length. */
    void addEndMarkers (int endTick);

    /** Finishes the take while recording; sends "midiFileRecorderFinalize". */
    void finalise();

    /** Slashes and backslashes become blanks. */
    void setExportName (const juce::String& name);
    juce::String getExportName() const { return exportName; }

    /** Writes the finished take to a new file "midi-<hex>.mid" in the temporary folder
        (once per take; again true afterwards). False before the take is finished or when
        the file cannot be written. An existing file is never touched: a name already
        taken is skipped. */
    bool exportToTemporaryFile();
    /** Writes the finished take to another new file "midi-<hex>.mid" on every call (a file
        dragged out before may have been moved or changed by whoever took it). False before the
        take is finished or when the file cannot be written. */
    bool exportToNewTemporaryFile();

    /** Where temporary files go (the system's temporary folder unless set). */
    void setTemporaryFolder (const juce::File& folder);
    /** The random names come from this seed from now on (tests). */
    void setRandomSeed (juce::int64 seed);

    bool isRecording() const noexcept { return recording.load (std::memory_order_relaxed); }
    /** How many notes of this number sound now in the take being recorded (0 … 127); 0 after a
        reset and once the take is finished. */
    int getSoundingCount (int note) const noexcept;
    bool isFinalised() const;
    juce::String getExportPath() const;
    /** A copy of the finished take; no tracks before the first take is finished. */
    juce::MidiFile getMidiFile() const;
    /** The finished take itself, shared and never changed again; null before the first take is
        finished. */
    std::shared_ptr<const juce::MidiFile> getSharedMidiFile() const;
    juce::StringArray getTemporaryFiles() const;

    int getTimeSigNumerator() const noexcept { return timeSigNumerator; }
    int getTimeSigDenominator() const noexcept { return timeSigDenominator; }
    juce::int64 getLoopOffset() const noexcept { return loopOffset; }
    juce::int64 getPosition() const noexcept { return position; }

private:
    struct FinishedTake
    {
        std::shared_ptr<const juce::MidiFile> midiFile;
        bool exported = false;
        juce::String exportPath;
    };

    double eventTime (double timeStamp) const noexcept;
    void cutToWholeBars();
    void cleanUpNotes();
    juce::MidiFile buildFile();
    /** Writes the finished take to a new file and lists it (takeLock held). */
    bool writeNewTemporaryFile (FinishedTake& take);

    // Recording thread.
    bool alignToBars = false;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    std::atomic<bool> recording{ false };
    std::array<std::atomic<int>, 128> soundingCounts{};
    juce::int64 loopOffset = 0;
    juce::int64 position = 0;
    juce::int64 takeLength = 0; // where the tracks end; 0 until the end is marked
    juce::String exportName{ "Melody" };
    juce::MidiMessageSequence sequence;
    int noteOnCount = 0;
    int noteOffCount = 0;

    // Shared with the message thread, guarded by takeLock.
    mutable std::mutex takeLock;
    std::shared_ptr<FinishedTake> finished;
    juce::StringArray temporaryFiles;
    juce::File temporaryFolder;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (MidiFileRecorder)
};
