/*
 * Records one take's note events into a single sequence at absolute ticks, then turns it into an
 * immutable MIDI file that the message thread reads and exports. The recording thread calls
 * startRecording, then setPosition and recordNoteOn/recordNoteOff as ticks advance, optionally
 * addEndMarkers, and finally finalise. setPosition keeps ticks rising across loops through
 * loopOffset. finalise closes held notes, optionally cuts to whole bars, removes very short notes,
 * snaps note ends, builds the file and publishes it under takeLock, which the exports, getters and
 * destructor also take.
 */
#include "core/MidiFileRecorder.h"

#include "harmony/TimeSignature.h"

#include <set>

namespace
{
/** Sent for every note a take records: made once, not for every note. */
const juce::String& noteChangeMessage()
{
    // Function-local static: built on the first call with thread-safe initialisation, then the
    // same string is returned every time.
    static const juce::String text ("noteChange");
    return text;
}
} // namespace

MidiFileRecorder::MidiFileRecorder()
    : temporaryFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)),
      random (juce::Random::getSystemRandom().nextInt64())
{
    // Gives the starting state reset gives; no listener can be registered yet, so its message
    // reaches nobody.
    reset();
}

MidiFileRecorder::~MidiFileRecorder()
{
    // temporaryFiles is guarded by takeLock, so it is read under the lock while every file written
    // by the exports is deleted.
    const std::lock_guard<std::mutex> guard (takeLock);
    for (const auto& path : temporaryFiles)
        juce::File (path).deleteFile();
}

void MidiFileRecorder::reset()
{
    timeSigNumerator = 4;
    timeSigDenominator = 4;
    recording = false;
    loopOffset = 0;
    position = 0;
    takeLength = 0;
    sequence.clear();
    noteOnCount = 0;
    noteOffCount = 0;
    for (auto& count : soundingCounts)
        count.store (0, std::memory_order_relaxed);

    {
        const std::lock_guard<std::mutex> guard (takeLock);
        // Drops only this recorder's reference: a caller still holding the pointer from
        // getSharedMidiFile keeps its file.
        finished.reset();
    }
    sendActionMessage ("midiFileRecorderReset");
}

void MidiFileRecorder::startRecording (bool align, const TransportPosition* hostPosition)
{
    recording = true;
    // Set before updateTimeSignature, which returns at once unless alignToBars is true.
    alignToBars = align;
    if (align && hostPosition != nullptr)
        updateTimeSignature (*hostPosition);
}

void MidiFileRecorder::setPosition (juce::int64 tick, const TransportPosition* hostPosition)
{
    if (! recording)
        return;

    if (tick < position)
    {
        // The caller looped: go on counting from the old position, rounded to a 32nd note.
        const auto q = position / 12;
        // Rounds the old position to the nearest multiple of 12, halves up: position 30 gives q 2,
        // r 6 and adds 36 to loopOffset; position 28 gives r 4 and adds 24.
        const auto r = position % 12;
        loopOffset += 12 * q + (r >= 6 ? 12 : 0);
    }
    // A tick at or above the old one is taken as it is, so a jump forward leaves a gap rather than
    // moving loopOffset.
    position = tick;

    if (alignToBars && hostPosition != nullptr)
        updateTimeSignature (*hostPosition);
}

void MidiFileRecorder::updateTimeSignature (const TransportPosition& hostPosition)
{
    if (! alignToBars || hostPosition.timeSigNumerator < 1 || hostPosition.timeSigDenominator < 1)
        return;
    timeSigNumerator = hostPosition.timeSigNumerator;
    timeSigDenominator = hostPosition.timeSigDenominator;
}

double MidiFileRecorder::eventTime (double timeStamp) const noexcept
{
    // With loopOffset 36, position 10 and timeStamp 4 the event lands at tick 42; a stamp reaching
    // back before tick 0 is clamped to 0.
    const auto time = static_cast<double> (loopOffset + position) - timeStamp;
    return time > 0.0 ? time : 0.0;
}

void MidiFileRecorder::recordNoteOn (int channel, int note, int velocity, double timeStamp)
{
    if (! recording)
        return;

    // Counted even when the event is dropped below, so finalise compares every note-on and
    // note-off seen while recording.
    ++noteOnCount;
    if (position < 0)
        return;

    const int number = juce::jlimit (0, 127, note);
    // Channel and velocity are clamped like the note number, so out-of-range input is stored at
    // the nearest valid value, not refused.
    sequence.addEvent (juce::MidiMessage::noteOn (juce::jlimit (1, 16, channel), number,
                                                  static_cast<juce::uint8> (juce::jlimit (0, 127, velocity))),
                       eventTime (timeStamp));
    soundingCounts[(size_t)number].fetch_add (1, std::memory_order_relaxed);
    sendActionMessage (noteChangeMessage());
}

void MidiFileRecorder::recordNoteOff (int channel, int note, double timeStamp)
{
    if (! recording)
        return;

    ++noteOffCount;
    if (position < 0)
        return;

    const int number = juce::jlimit (0, 127, note);
    // The end is stored as a note-on with velocity 0, which the sequence's pairing and isNoteOff
    // treat as a note-off.
    sequence.addEvent (juce::MidiMessage::noteOn (juce::jlimit (1, 16, channel), number, (juce::uint8)0), eventTime (timeStamp));
    // Only the recording thread writes the counts; a note-off without its note-on leaves 0.
    auto& count = soundingCounts[(size_t)number];
    if (const int sounding = count.load (std::memory_order_relaxed); sounding > 0)
        count.store (sounding - 1, std::memory_order_relaxed);
    sendActionMessage (noteChangeMessage());
}

void MidiFileRecorder::addEndMarkers (int endTick)
{
    // With endTick 384 the markers sit at 383 and 384 (8192 is the wheel's centre) and takeLength
    // becomes 385.
    sequence.addEvent (juce::MidiMessage::pitchWheel (1, 8194), endTick - 1);
    sequence.addEvent (juce::MidiMessage::pitchWheel (1, 8192), endTick);
    // The markers take the last two ticks: the take's tracks end right after them.
    takeLength = juce::jmax (takeLength, (juce::int64)endTick + 1);
}

void MidiFileRecorder::finalise()
{
    if (! recording)
        return;

    // Held notes are only searched for when the counts differ; equal counts skip the search.
    if (noteOnCount != noteOffCount)
    {
        // Every note still held ends now.
        sequence.updateMatchedPairs();
        // Collected first because recordNoteOff adds events to the sequence being iterated.
        std::vector<std::pair<int, int>> held;
        for (const auto* holder : sequence)
            if (holder->message.isNoteOn() && holder->noteOffObject == nullptr)
                held.emplace_back (holder->message.getChannel(), holder->message.getNoteNumber());
        // Time stamp 0 puts each end at the current absolute tick; recording is still true here,
        // so recordNoteOff stores them.
        for (const auto& [channel, note] : held)
            recordNoteOff (channel, note, 0.0);
    }

    // Cleared only after the held notes are closed, since recordNoteOff ignores calls once this is
    // false.
    recording = false;
    for (auto& count : soundingCounts)
        count.store (0, std::memory_order_relaxed);
    // Pairs each note-on with its end again, so noteOffObject is valid for cutToWholeBars and
    // cleanUpNotes.
    sequence.updateMatchedPairs();

    if (alignToBars)
        cutToWholeBars();
    cleanUpNotes();

    auto take = std::make_shared<FinishedTake>();
    // Built before taking the lock, so the message thread waits only for the pointer swap.
    take->midiFile = std::make_shared<const juce::MidiFile> (buildFile());
    {
        const std::lock_guard<std::mutex> guard (takeLock);
        finished = std::move (take);
    }
    sendActionMessage ("midiFileRecorderFinalize");
}

void MidiFileRecorder::cutToWholeBars()
{
    // 4/4 gives 4.0 / 4 * 4 * 96 = 384 ticks; 6/8 gives 0.5 * 6 * 96 = 288.
    const auto barLength = static_cast<juce::int64> (4.0 / timeSigDenominator * timeSigNumerator * ticksPerQuarterNote);
    if (barLength <= 0)
        return;

    const auto end = loopOffset + position;
    const auto bars = end / barLength;
    if (bars <= 0)
        return;

    // A take whose last tick closes a bar is whole, however short its bars are.
    const auto cut = bars * barLength;
    // In 4/4 an end at 400 is 16 ticks past the line at 384 and is cut; an end at 480 is a quarter
    // past and stays; in 1/8 (48 ticks) an end at 95 closes a bar and stays.
    if (end - cut >= ticksPerQuarterNote || (end + 1) % barLength == 0)
        return;

    const auto last = static_cast<double> (cut - 1);
    // Walks backward so that deleting a note-on together with its later note-off never shifts an
    // index still to be visited.
    for (int i = sequence.getNumEvents(); --i >= 0;)
    {
        const auto& m = sequence.getEventPointer (i)->message;
        if (m.isNoteOn() && m.getTimeStamp() > last)
            sequence.deleteEvent (i, true);
    }
    // A note that began by the cut but sounded past it now ends at cut − 1, e.g. 383 for a cut at
    // 384.
    for (auto* holder : sequence)
        if (holder->message.isNoteOff() && holder->message.getTimeStamp() > last)
            holder->message.setTimeStamp (last);

    // Time stamps changed, so the events are sorted and paired again.
    sequence.sort();
    sequence.updateMatchedPairs();
}

void MidiFileRecorder::cleanUpNotes()
{
    for (int i = sequence.getNumEvents(); --i >= 0;)
    {
        const auto* holder = sequence.getEventPointer (i);
        if (! holder->message.isNoteOn() || holder->noteOffObject == nullptr)
            continue;

        auto& off = holder->noteOffObject->message;
        // Notes of two ticks or less go together with their end.
        if (off.getTimeStamp() - holder->message.getTimeStamp() <= 2.0)
        {
            sequence.deleteEvent (i, true);
            continue;
        }

        // A note end one tick after a sixteenth moves back onto it.
        const auto k = static_cast<juce::int64> (off.getTimeStamp());
        // An end at 49 is one tick after the sixteenth at 48 (24 ticks each) and moves onto it;
        // ends at 48 or 50 stay.
        if (k % 2 != 0 && (k - 1) % 24 == 0)
            off.setTimeStamp (static_cast<double> (k - 1));
    }

    // Ends moved, so the sequence is sorted and paired again before buildFile reads it.
    sequence.sort();
    sequence.updateMatchedPairs();
}

juce::MidiFile MidiFileRecorder::buildFile()
{
    // End markers are on channel 1, so they count as a channel here; the set yields the channels
    // in ascending order.
    std::set<int> channels;
    for (const auto* holder : sequence)
        channels.insert (holder->message.getChannel());

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);

    // A file without a time signature is in 4/4; a take in another metre says so in its first
    // track. Every track ends where the take does, when the end was marked.
    const bool ownMetre =
        alignToBars && (timeSigNumerator != 4 || timeSigDenominator != 4) && isValidMetre (timeSigNumerator, timeSigDenominator);
    // Only the first track added gets the time signature, since the file has no tracks while it is
    // finished.
    auto finishTrack = [this, &file, ownMetre] (juce::MidiMessageSequence& track)
    {
        if (ownMetre && file.getNumTracks() == 0)
            track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (timeSigNumerator, timeSigDenominator), 0.0);
        if (takeLength > 0)
            track.addEvent (juce::MidiMessage::endOfTrack(), (double)juce::jmax (takeLength, (juce::int64)track.getEndTime()));
        file.addTrack (track);
    };

    // With one channel or none, the recorded sequence itself becomes the only track, named through
    // meta-event type 3, the track name.
    if (channels.size() < 2)
    {
        sequence.addEvent (juce::MidiMessage::textMetaEvent (3, exportName), 0.0);
        finishTrack (sequence);
        return file;
    }

    for (const auto channel : channels)
    {
        juce::MidiMessageSequence track;
        for (const auto* holder : sequence)
            if (holder->message.getChannel() == channel)
                track.addEvent (holder->message);
        // Each track is named after its channel, e.g. "Ch. 2".
        track.addEvent (juce::MidiMessage::textMetaEvent (3, "Ch. " + juce::String (channel)), 0.0);
        track.updateMatchedPairs();
        finishTrack (track);
    }
    return file;
}

void MidiFileRecorder::setExportName (const juce::String& name)
{
    exportName = name.replaceCharacter ('\\', ' ').replaceCharacter ('/', ' ');
}

void MidiFileRecorder::setTemporaryFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> guard (takeLock);
    temporaryFolder = folder;
}

void MidiFileRecorder::setRandomSeed (juce::int64 seed)
{
    const std::lock_guard<std::mutex> guard (takeLock);
    random.setSeed (seed);
}

int MidiFileRecorder::getSoundingCount (int note) const noexcept
{
    // Note numbers outside 0 … 127 read 0 instead of indexing outside the array.
    return juce::isPositiveAndBelow (note, 128) ? soundingCounts[(size_t)note].load (std::memory_order_relaxed) : 0;
}

bool MidiFileRecorder::exportToTemporaryFile()
{
    const std::lock_guard<std::mutex> guard (takeLock);
    if (finished == nullptr)
        return false;
    if (finished->exported)
        return true;
    return writeNewTemporaryFile (*finished);
}

bool MidiFileRecorder::exportToNewTemporaryFile()
{
    const std::lock_guard<std::mutex> guard (takeLock);
    if (finished == nullptr)
        return false;
    return writeNewTemporaryFile (*finished);
}

bool MidiFileRecorder::writeNewTemporaryFile (FinishedTake& take)
{
    // A name that is already taken belongs to someone else: draw again.
    juce::File target;
    // Up to 100 random names; the loop stops at the first one that does not exist yet.
    for (int attempt = 0; attempt < 100 && target == juce::File(); ++attempt)
    {
        const auto digits = juce::String::toHexString (random.nextInt());
        const auto candidate = temporaryFolder.getChildFile ("midi-" + digits + ".mid");
        if (! candidate.exists())
            target = candidate;
    }
    if (target == juce::File())
        return false;

    // Made in memory and written at once: the file stream syncs to the disk on every flush, and
    // the MIDI writer flushes the stream it writes to.
    juce::MemoryOutputStream bytes;
    // Written as MIDI file type 1 into memory; failing here leaves no file on disk and nothing
    // listed.
    if (! take.midiFile->writeTo (bytes, 1))
        return false;

    juce::FileOutputStream out (target, 16384);
    if (! out.openedOk())
        return false;

    // Ours from here on: deleted with the recorder even when the write fails.
    temporaryFiles.add (target.getFullPathName());
    // A failed write returns false with the path already listed, so the partial file is deleted
    // with the recorder and exported stays false.
    if (! out.write (bytes.getData(), bytes.getDataSize()))
        return false;
    out.flush();
    if (out.getStatus().failed())
        return false;

    // Only a complete write marks the take exported; each later new file replaces exportPath.
    take.exported = true;
    take.exportPath = target.getFullPathName();
    return true;
}

bool MidiFileRecorder::isFinalised() const
{
    const std::lock_guard<std::mutex> guard (takeLock);
    return finished != nullptr;
}

juce::String MidiFileRecorder::getExportPath() const
{
    const std::lock_guard<std::mutex> guard (takeLock);
    return finished != nullptr ? finished->exportPath : juce::String();
}

juce::MidiFile MidiFileRecorder::getMidiFile() const
{
    const std::lock_guard<std::mutex> guard (takeLock);
    if (finished == nullptr)
    {
        // Before any take is finished: no tracks, but the same tick rate as a take.
        juce::MidiFile empty;
        empty.setTicksPerQuarterNote (ticksPerQuarterNote);
        return empty;
    }
    return *finished->midiFile;
}

std::shared_ptr<const juce::MidiFile> MidiFileRecorder::getSharedMidiFile() const
{
    const std::lock_guard<std::mutex> guard (takeLock);
    // The pointer finalise published, shared without copying the file.
    return finished != nullptr ? finished->midiFile : nullptr;
}

juce::StringArray MidiFileRecorder::getTemporaryFiles() const
{
    const std::lock_guard<std::mutex> guard (takeLock);
    return temporaryFiles;
}
