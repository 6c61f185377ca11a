#include "core/MidiFileRecorder.h"

#include <set>

namespace
{
/** Sent for every note a take records: made once, not for every note. */
const juce::String& noteChangeMessage()
{
    static const juce::String text ("noteChange");
    return text;
}
} // namespace

MidiFileRecorder::MidiFileRecorder()
    : temporaryFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)),
      random (juce::Random::getSystemRandom().nextInt64())
{
    reset();
}

MidiFileRecorder::~MidiFileRecorder()
{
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
    sequence.clear();
    noteOnCount = 0;
    noteOffCount = 0;

    {
        const std::lock_guard<std::mutex> guard (takeLock);
        finished.reset();
    }
    sendActionMessage ("midiFileRecorderReset");
}

void MidiFileRecorder::startRecording (bool align, const TransportPosition* hostPosition)
{
    recording = true;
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
        const auto r = position % 12;
        loopOffset += 12 * q + (r >= 6 ? 12 : 0);
    }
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
    const auto time = static_cast<double> (loopOffset + position) - timeStamp;
    return time > 0.0 ? time : 0.0;
}

void MidiFileRecorder::recordNoteOn (int channel, int note, int velocity, double timeStamp)
{
    if (! recording)
        return;

    ++noteOnCount;
    if (position < 0)
        return;

    sequence.addEvent (juce::MidiMessage::noteOn (juce::jlimit (1, 16, channel), juce::jlimit (0, 127, note),
                                                  static_cast<juce::uint8> (juce::jlimit (0, 127, velocity))),
                       eventTime (timeStamp));
    sendActionMessage (noteChangeMessage());
}

void MidiFileRecorder::recordNoteOff (int channel, int note, double timeStamp)
{
    if (! recording)
        return;

    ++noteOffCount;
    if (position < 0)
        return;

    sequence.addEvent (juce::MidiMessage::noteOn (juce::jlimit (1, 16, channel), juce::jlimit (0, 127, note), (juce::uint8)0),
                       eventTime (timeStamp));
    sendActionMessage (noteChangeMessage());
}

void MidiFileRecorder::addEndMarkers (int endTick)
{
    sequence.addEvent (juce::MidiMessage::pitchWheel (1, 8194), endTick - 1);
    sequence.addEvent (juce::MidiMessage::pitchWheel (1, 8192), endTick);
}

void MidiFileRecorder::finalise()
{
    if (! recording)
        return;

    if (noteOnCount != noteOffCount)
    {
        // Every note still held ends now.
        sequence.updateMatchedPairs();
        std::vector<std::pair<int, int>> held;
        for (const auto* holder : sequence)
            if (holder->message.isNoteOn() && holder->noteOffObject == nullptr)
                held.emplace_back (holder->message.getChannel(), holder->message.getNoteNumber());
        for (const auto& [channel, note] : held)
            recordNoteOff (channel, note, 0.0);
    }

    recording = false;
    sequence.updateMatchedPairs();

    if (alignToBars)
        cutToWholeBars();
    cleanUpNotes();

    auto take = std::make_shared<FinishedTake>();
    take->midiFile = buildFile();
    {
        const std::lock_guard<std::mutex> guard (takeLock);
        finished = std::move (take);
    }
    sendActionMessage ("midiFileRecorderFinalize");
}

void MidiFileRecorder::cutToWholeBars()
{
    const auto barLength = static_cast<juce::int64> (4.0 / timeSigDenominator * timeSigNumerator * ticksPerQuarterNote);
    if (barLength <= 0)
        return;

    const auto end = loopOffset + position;
    const auto bars = end / barLength;
    if (bars <= 0)
        return;

    const auto cut = bars * barLength;
    if (end - cut >= ticksPerQuarterNote)
        return;

    const auto last = static_cast<double> (cut - 1);
    for (int i = sequence.getNumEvents(); --i >= 0;)
    {
        const auto& m = sequence.getEventPointer (i)->message;
        if (m.isNoteOn() && m.getTimeStamp() > last)
            sequence.deleteEvent (i, true);
    }
    for (auto* holder : sequence)
        if (holder->message.isNoteOff() && holder->message.getTimeStamp() > last)
            holder->message.setTimeStamp (last);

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
        if (off.getTimeStamp() - holder->message.getTimeStamp() <= 2.0)
        {
            sequence.deleteEvent (i, true);
            continue;
        }

        // A note end one tick after a sixteenth moves back onto it.
        const auto k = static_cast<juce::int64> (off.getTimeStamp());
        if (k % 2 != 0 && (k - 1) % 24 == 0)
            off.setTimeStamp (static_cast<double> (k - 1));
    }

    sequence.sort();
    sequence.updateMatchedPairs();
}

juce::MidiFile MidiFileRecorder::buildFile()
{
    std::set<int> channels;
    for (const auto* holder : sequence)
        channels.insert (holder->message.getChannel());

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);

    if (channels.size() < 2)
    {
        sequence.addEvent (juce::MidiMessage::textMetaEvent (3, exportName), 0.0);
        file.addTrack (sequence);
        return file;
    }

    for (const auto channel : channels)
    {
        juce::MidiMessageSequence track;
        for (const auto* holder : sequence)
            if (holder->message.getChannel() == channel)
                track.addEvent (holder->message);
        track.addEvent (juce::MidiMessage::textMetaEvent (3, "Ch. " + juce::String (channel)), 0.0);
        track.updateMatchedPairs();
        file.addTrack (track);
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

bool MidiFileRecorder::exportToTemporaryFile()
{
    const std::lock_guard<std::mutex> guard (takeLock);
    if (finished == nullptr)
        return false;
    if (finished->exported)
        return true;

    // A name that is already taken belongs to someone else: draw again.
    juce::File target;
    for (int attempt = 0; attempt < 100 && target == juce::File(); ++attempt)
    {
        const auto digits = juce::String::toHexString (random.nextInt());
        const auto candidate = temporaryFolder.getChildFile ("midi-" + digits + ".mid");
        if (! candidate.exists())
            target = candidate;
    }
    if (target == juce::File())
        return false;

    juce::FileOutputStream out (target, 16384);
    if (! out.openedOk())
        return false;

    // Ours from here on: deleted with the recorder even when the write fails.
    temporaryFiles.add (target.getFullPathName());
    if (! finished->midiFile.writeTo (out, 1))
        return false;
    out.flush();
    if (out.getStatus().failed())
        return false;

    finished->exported = true;
    finished->exportPath = target.getFullPathName();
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
        juce::MidiFile empty;
        empty.setTicksPerQuarterNote (ticksPerQuarterNote);
        return empty;
    }
    return finished->midiFile;
}

juce::StringArray MidiFileRecorder::getTemporaryFiles() const
{
    const std::lock_guard<std::mutex> guard (takeLock);
    return temporaryFiles;
}
