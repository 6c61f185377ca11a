#include "patterns/MidiConverterFileData.h"

#include "base/RegularFile.h"
#include "harmony/TimeSignature.h"
#include "patterns/MidiConverterCcAndPitchModel.h"

#include <array>
#include <cmath>

const char* const MidiConverterFileData::unreadableText = "Couldn't load MIDI file!";
const char* const MidiConverterFileData::timeFormatText = "The MIDI file works with a time format that couldn't get recognized.";
const char* const MidiConverterFileData::noTracksText = "The MIDI file doesn't contain any tracks.";
const char* const MidiConverterFileData::noNotesText = "The MIDI file doesn't contain any notes.";
const char* const MidiConverterFileData::tooLargeText = "The MIDI file is too large to be converted.";
const char* const MidiConverterFileData::tooManyNotesText = "The MIDI file holds too many notes to be converted.";
const char* const MidiConverterFileData::tooManyControllersText =
    "The MIDI file holds too many controller events to be converted.";

namespace
{
MidiConverterFileData failure (const juce::String& text)
{
    MidiConverterFileData data;
    data.error = text;
    return data;
}

/** The three bytes of a channel message whose data bytes are proper (a damaged file can leave
    a byte above 127 in them), else null. */
const juce::uint8* channelMessageBytes (const juce::MidiMessage& m)
{
    const auto* raw = m.getRawData();
    if (m.getRawDataSize() < 3 || raw[1] > 127 || raw[2] > 127)
        return nullptr;
    return raw;
}

bool isNoteOnWithVelocity (const juce::MidiMessage& m)
{
    return m.isNoteOn() && channelMessageBytes (m) != nullptr;
}

bool endsANote (const juce::MidiMessage& m)
{
    return m.isNoteOff() && channelMessageBytes (m) != nullptr;
}

/** A file tick as a converter tick, truncated; maxTick for anything at or past it. */
int toTick (double fileTime, double scale)
{
    const auto tick = std::trunc (fileTime / scale);
    return tick >= 0.0 && tick < MidiConverterFileData::maxTick ? (int)tick : MidiConverterFileData::maxTick;
}

/** Reads the notes and controller events of the track; false when a cap was passed (error set). */
bool readTrack (const juce::MidiMessageSequence& track, double scale, MidiConverterFileData& data)
{
    // A note-on is ended by the next note-off of its key, or by the next note-on of its key (then
    // at that time); one without either is left out. Notes keep the order of their note-ons.
    constexpr int none = -1;
    std::array<int, 16 * 128> open;
    open.fill (none);
    std::vector<MidiConverterFileData::Note> notes;
    bool pedalSeen = false, pedalDown = false;

    const auto addController = [&] (int controller, int value, int tick)
    {
        if ((int)data.controllerEvents.size() >= MidiConverterFileData::maxControllerEvents)
            return false;
        data.controllerEvents.push_back ({ controller, value, tick });
        data.usedControllers.addIfNotAlreadyThere (controller);
        return true;
    };

    for (const auto* holder : track)
    {
        const auto& m = holder->message;
        const int tick = toTick (m.getTimeStamp(), scale);

        if (m.isNoteOnOrOff())
        {
            const auto* raw = channelMessageBytes (m);
            if (raw == nullptr)
                continue;
            auto& sounding = open[(size_t)((m.getChannel() - 1) * 128 + raw[1])];
            if (sounding != none)
                notes[(size_t)sounding].endTick = tick;
            sounding = none;
            if (! m.isNoteOn() || tick >= MidiConverterFileData::maxTick)
                continue;
            if ((int)notes.size() >= MidiConverterFileData::maxNotes)
            {
                data.error = MidiConverterFileData::tooManyNotesText;
                return false;
            }
            sounding = (int)notes.size();
            notes.push_back ({ raw[1], raw[2], tick, none });
        }
        else if (m.isController() || m.isPitchWheel())
        {
            const auto* raw = channelMessageBytes (m);
            if (raw == nullptr || tick >= MidiConverterFileData::maxTick)
                continue;
            const bool isPitch = m.isPitchWheel();
            if (! addController (isPitch ? MidiConverterCcAndPitchModel::pitchBend : raw[1],
                                 isPitch ? raw[1] + 128 * raw[2] : raw[2], tick))
            {
                data.error = MidiConverterFileData::tooManyControllersText;
                return false;
            }
            if (! isPitch && raw[1] == MidiConverterCcAndPitchModel::sustainPedal)
            {
                pedalSeen = true;
                pedalDown = raw[2] >= 64;
            }
        }
    }

    int latest = 0;
    for (const auto& note : notes)
    {
        if (note.endTick == none)
            continue;
        data.notes.push_back (note);
        data.maxVelocity = juce::jmax (data.maxVelocity, note.velocity);
        latest = juce::jmax (latest, note.startTick, note.endTick);
    }
    for (const auto& event : data.controllerEvents)
        latest = juce::jmax (latest, event.tick);

    // A pedal still held at the end is let go at the last event.
    if (pedalSeen && pedalDown)
        data.controllerEvents.push_back ({ MidiConverterCcAndPitchModel::sustainPedal, 0, latest });
    return true;
}

bool trackHasNoteOn (const juce::MidiMessageSequence& track)
{
    for (const auto* holder : track)
        if (isNoteOnWithVelocity (holder->message))
            return true;
    return false;
}
} // namespace

int MidiConverterFileData::barLength (int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return 0;
    const double ratio = 4.0 / denominator;
    const double ticks = (double)numerator * denominator * 24.0 * ratio * ratio;
    return ticks >= 1.0 && ticks < (double)maxTick ? (int)ticks : 0;
}

MidiConverterFileData MidiConverterFileData::readFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return failure ("File not available: " + file.getFullPathName());

    // Read with a cap, and only from a regular file: a device or a huge file is never taken in
    // whole, and a FIFO is never waited on.
    const auto bytes = readRegularFileStart (file, maxFileBytes + 1);
    if (! bytes)
        return failure (unreadableText);
    if ((juce::int64)bytes->getSize() > maxFileBytes)
        return failure (tooLargeText);
    return read (*bytes);
}

MidiConverterFileData MidiConverterFileData::read (const juce::MemoryBlock& bytes)
{
    if ((juce::int64)bytes.getSize() > maxFileBytes)
        return failure (tooLargeText);

    // Note-offs are paired below in one pass: the framework's pairing can take quadratic time.
    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midi;
    if (! midi.readFrom (stream, false))
        return failure (unreadableText);
    const int ticksPerQuarter = midi.getTimeFormat();
    if (ticksPerQuarter <= 0)
        return failure (timeFormatText);
    if (midi.getNumTracks() == 0)
        return failure (noTracksText);

    const juce::MidiMessageSequence* source = nullptr;
    for (int t = 0; t < midi.getNumTracks() && source == nullptr; ++t)
        if (trackHasNoteOn (*midi.getTrack (t)))
            source = midi.getTrack (t);
    if (source == nullptr)
        return failure (noNotesText);

    const double scale = ticksPerQuarter / 96.0;
    MidiConverterFileData data;
    if (! readTrack (*source, scale, data))
        return failure (data.error);

    getTimeSignature (midi, data.timeSigNumerator, data.timeSigDenominator);
    data.barLengthInTicks = barLength (data.timeSigNumerator, data.timeSigDenominator);
    if (data.barLengthInTicks <= 0)
    {
        // No bar can be counted in this metre.
        data.timeSigNumerator = data.timeSigDenominator = 4;
        data.barLengthInTicks = barLength (4, 4);
    }

    // The length counts the notes of every track.
    double last = 0.0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            if (isNoteOnWithVelocity (holder->message) || endsANote (holder->message))
                last = juce::jmax (last, (double)toTick (holder->message.getTimeStamp(), scale));
    data.numberOfBars = (int)juce::jmax (last - 1.0, 0.0) / data.barLengthInTicks + 1;
    data.lengthInTicks = data.barLengthInTicks * data.numberOfBars;

    int lowest = 36, highest = 60;
    if (! data.notes.empty())
    {
        lowest = highest = data.notes.front().noteNumber;
        for (const auto& note : data.notes)
        {
            lowest = juce::jmin (lowest, note.noteNumber);
            highest = juce::jmax (highest, note.noteNumber);
        }
    }
    lowest = juce::jmax (lowest, 0) / 12 * 12;
    highest = (juce::jmin (highest, 127) + 11) / 12 * 12;
    if (highest <= lowest)
        highest = lowest + 12;
    data.lowestNote = lowest;
    data.highestNote = highest;
    return data;
}
