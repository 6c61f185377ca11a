// Chord edits and transpositions of the CURRENT progression, and the transform action names.
#include "harmony/ChordEdits.h"

#include "base/TextUtilities.h"
#include "harmony/ChordProgressionHost.h"
#include "harmony/ChordProgressionModel.h"
#include "harmony/ChordVoicing.h"
#include "harmony/ScaleModel.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
/** The intervals of a chord type the edit menu offers (every base type but "hvn"); null otherwise. */
const juce::Array<int>* findEditableChordType (const juce::String& name)
{
    if (name == "hvn")
        return nullptr;
    for (const auto& type : ScaleModel::getBaseChordTypes())
        if (type.name == name)
            return &type.intervals;
    return nullptr;
}

/** Octaves, up to two, by which the notes above the basses can all rise together without leaving
    the range. A common rise keeps the voicing: the octave placement after the edit lowers every
    chord by one common amount again, which a rise cut short for some notes only would not undo. */
int commonRoomAbove (const juce::MidiMessageSequence& sequence)
{
    std::map<int, int> basses; // integer tick -> lowest note
    for (const auto* holder : sequence)
    {
        if (! holder->message.isNoteOn())
            continue;
        const auto tick = (int)holder->message.getTimeStamp();
        const auto found = basses.find (tick);
        const int note = holder->message.getNoteNumber();
        basses[tick] = found == basses.end() ? note : std::min (found->second, note);
    }

    int highest = 0;
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn() && holder->message.getNoteNumber() != basses[(int)holder->message.getTimeStamp()])
            highest = std::max (highest, holder->message.getNoteNumber());
    return std::min (2, (127 - highest) / 12);
}

/** Each value limited to 0 … 127, once, in the order of first appearance. */
juce::Array<int> tidy (const juce::Array<int>& notes)
{
    juce::Array<int> result;
    for (auto note : notes)
        result.addIfNotAlreadyThere (juce::jlimit (0, 127, note));
    return result;
}
} // namespace

juce::Array<int> editChordNotes (juce::Array<int> notes, const juce::String& command, int averageBass)
{
    notes.sort();
    const int n = notes.size();
    if (n == 0)
        return notes;

    auto bassCommand = command;
    if (command == "Bass note one octave up" || command == "Bass note one octave down")
    {
        const int bass = notes[0];
        notes.remove (0);
        notes.add (bass + (command.endsWith ("up") ? 12 : -12));
    }
    else if (command == "Invert up")
    {
        if (n >= 2)
        {
            const int second = notes[1];
            notes.remove (1);
            notes.add (std::min (second + 12, 127));
        }
    }
    else if (command == "Invert down")
    {
        if (n >= 2)
        {
            const int top = notes.getLast();
            notes.removeLast();
            notes.add (std::max (top - 12, 0));
        }
    }
    else if (command == "Chord one octave up" || command == "Chord one octave down")
    {
        if (n >= 2)
            for (int i = 1; i < n; ++i)
                notes.set (i, command.endsWith ("up") ? std::min (notes[i] + 12, 127) : std::max (notes[i] - 12, 0));
    }
    else if (command.containsChar (' '))
    {
        const auto parts = splitAtFirst (command, ' ');
        if (parts.size() == 2)
        {
            // A new chord on the root above the old bass, in the octave of the old second note.
            bassCommand = parts[0];
            const int reference = n >= 2 ? notes[1] : notes[0] + 12;
            const int base = 12 * (reference / 12);
            if (const auto* intervals = findEditableChordType (parts[1]))
            {
                const int root = noteNames().indexOf (parts[0]);
                juce::Array<int> chord{ notes[0] };
                for (auto interval : *intervals)
                    chord.add (root + interval + base);
                notes = chord;
            }
        }
    }

    // The root of a chord command, or a bare note name, goes into the bass.
    const int bassName = noteNames().indexOf (bassCommand);
    if (bassName >= 0 && notes.size() >= 2)
    {
        notes.remove (0);
        notes.add (bassName + 12 * (averageBass / 12));
    }

    return tidy (notes);
}

//==============================================================================
void ChordProgressionModel::applyChordEdit (const juce::String& command, double position)
{
    const double length = currentMidiFile.getLastTimestamp();
    const double where = std::isfinite (position) ? juce::jlimit (0.0, 1.0, position) : 0.0;
    const double tick = juce::jmax (length - 1.0, 0.0) * where;

    infoTexts.clear();
    // Room above the bass for the new notes; the octave placement below brings them down again.
    currentSequence = shiftUpperNotesOctave (currentSequence, commonRoomAbove (currentSequence));

    // The chord sounding at the tick, collected from the last event to the first.
    juce::Array<juce::MidiMessageSequence::MidiEventHolder*> collected;
    juce::Array<int> notes;
    for (int i = currentSequence.getNumEvents(); --i >= 0;)
    {
        auto* holder = currentSequence.getEventPointer (i);
        if (holder->message.isNoteOn() && holder->noteOffObject != nullptr && holder->message.getTimeStamp() <= tick
            && tick < holder->noteOffObject->message.getTimeStamp())
        {
            collected.add (holder);
            notes.add (holder->message.getNoteNumber());
        }
    }

    if (! collected.isEmpty())
    {
        int chordCount = 0, bassChordCount = 0, averageBass = 0;
        analyseChordBass (currentSequence, chordCount, bassChordCount, averageBass);
        const auto edited = editChordNotes (notes, command, averageBass);

        // The collected notes take the new ones in turn; extra notes start with the last collected
        // note and end one tick before it; surplus collected notes are removed.
        auto* last = collected.getLast();
        const double extraStart = last->message.getTimeStamp();
        const double extraEnd = last->noteOffObject->message.getTimeStamp() - 1.0;
        for (int i = 0; i < edited.size(); ++i)
        {
            if (i < collected.size())
            {
                collected[i]->message.setNoteNumber (edited[i]);
                collected[i]->noteOffObject->message.setNoteNumber (edited[i]);
            }
            else
            {
                currentSequence.addEvent (juce::MidiMessage::noteOn (1, edited[i], (juce::uint8)100), extraStart);
                currentSequence.addEvent (juce::MidiMessage::noteOff (1, edited[i]), extraEnd);
            }
        }
        for (int i = edited.size(); i < collected.size(); ++i)
        {
            const int index = currentSequence.getIndexOf (collected[i]);
            if (index >= 0)
                currentSequence.deleteEvent (index, true);
        }
    }

    currentSequence.updateMatchedPairs();
    currentSequence = adjustOctaveByBassSpacing (normaliseProgression (currentSequence, 0.5));
    fillFile (currentMidiFile, currentSequence);
    handOverCurrent();
    sendGuarded ("cpmChordProgressionUpdatePartial");
}

void ChordProgressionModel::applyTransposeAction (const juce::String& command)
{
    const int semitones = command == "Transpose all notes one semitone up"     ? 1
                          : command == "Transpose all notes one semitone down" ? -1
                                                                               : 0;
    if (semitones != 0)
    {
        currentSequence = transposeSequence (currentSequence, semitones);
        auto& scale = host.getScaleModel();
        scale.setRootNote ((scale.getRootNote() % 12 + semitones + 12) % 12);
    }

    fillFile (currentMidiFile, currentSequence);
    handOverCurrent();
    sendGuarded ("cpmChordProgressionUpdate");
}

juce::StringArray ChordProgressionModel::getTransformActionNames() const
{
    juce::StringArray names;
    for (const auto& action : chordTransformActions)
        names.add (action.first);
    names.sort (true);
    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i].equalsIgnoreCase ("Original"))
        {
            names.move (i, 0);
            break;
        }
    }
    return names;
}
