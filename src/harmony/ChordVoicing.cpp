/*
 * Reshapes chord progressions held as MIDI sequences: adding and moving bass notes, moving upper
 * notes by octaves, fitting chords into registers and transposing. Helpers also revoice note
 * arrays, score dissonance and split command texts. A chord is the set of distinct note-on numbers
 * sharing one integer tick (chordsOf), and its bass is the lowest of them. Most transforms go
 * through changeNoteOns, which copies and pairs the input, builds the chord map once, moves each
 * note-on with its note-off, drops notes that collided within a chord and pairs again. The
 * sequence functions return new sequences and leave their argument untouched.
 */
#include "harmony/ChordVoicing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace
{
using Chords = std::map<int, std::vector<int>>; // integer tick -> distinct notes, ascending

int tickOf (double timeStamp)
{
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // NaN gives 0. Other stamps are truncated toward zero (95.9 gives 95, -0.5 gives 0) and
    // clamped to the int range before the cast, so huge values cannot overflow.
    if (std::isnan (timeStamp))
        return 0;
    return (int)juce::jlimit (lowest, highest, std::trunc (timeStamp));
}

int positiveModulo (juce::int64 value, int divisor)
{
    // C++ % keeps the sign of a negative value, so -13 gives -1, which is lifted to 11.
    const auto r = (int)(value % divisor);
    return r < 0 ? r + divisor : r;
}

/** The note moved by octaves into 0 … 127. */
int intoMidiRange (juce::int64 note)
{
    // Moves by just enough whole octaves: 130 needs (3 + 11) / 12 = 1 octave and gives 118, and -5
    // needs 1 and gives 7.
    if (note > 127)
        note -= 12 * ((note - 127 + 11) / 12);
    else if (note < 0)
        note += 12 * ((-note + 11) / 12);
    return (int)note;
}

Chords chordsOf (const juce::MidiMessageSequence& sequence)
{
    Chords chords;
    for (const auto* e : sequence)
    {
        // isNoteOn leaves out velocity-0 note-ons, so those never form or join a chord.
        if (! e->message.isNoteOn())
            continue;
        auto& notes = chords[tickOf (e->message.getTimeStamp())];
        const int note = e->message.getNoteNumber();
        // Inserting at lower_bound only when the note is absent keeps each chord ascending and
        // distinct, so front() is the bass.
        const auto pos = std::lower_bound (notes.begin(), notes.end(), note);
        if (pos == notes.end() || *pos != note)
            notes.insert (pos, note);
    }
    return chords;
}

bool hasDedicatedBass (const std::vector<int>& notes)
{
    // {36, 48, 52, 55} has a dedicated bass (48 lies more than 5 above 36), while {48, 52, 55, 60}
    // does not.
    return notes.size() >= 4 && notes[1] > notes[0] + 5;
}

int bassOfTick (const Chords& chords, double timeStamp)
{
    const auto it = chords.find (tickOf (timeStamp));
    return it == chords.end() || it->second.empty() ? -1 : it->second.front();
}

/** The candidate of pitch class pc in targetNote's octave or one octave either side nearest to it. */
int nearestCandidate (int pitchClassSource, int targetNote)
{
    // Example: source 50 and target 42 give c0 = 2 + 36 = 38 at distance 4, against 50 at 8, so
    // 38. On a tie (pitch class 0, target 42: 36 and 48 both at 6) the strict comparison keeps c0.
    const int c0 = positiveModulo (pitchClassSource, 12) + 12 * (targetNote / 12);
    const int candidates[] = { c0, c0 + 12, c0 - 12 };
    int best = 1000;
    int chosen = c0;
    for (auto c : candidates)
    {
        const int distance = std::abs (targetNote - c);
        if (distance < best)
        {
            best = distance;
            chosen = c;
        }
    }
    return chosen;
}

void changeNote (juce::MidiMessageSequence::MidiEventHolder& e, int note)
{
    e.message.setNoteNumber (note);
    if (e.noteOffObject != nullptr)
        e.noteOffObject->message.setNoteNumber (note);
}

/** Deletes every note-on, with its note-off, whose note and channel an earlier note-on of the same
    chord already has. Two of them could not be paired again: the first would end where the second
    starts. */
void dropRepeatedChordNotes (juce::MidiMessageSequence& sequence)
{
    std::set<std::tuple<int, int, int>> seen; // tick, channel, note
    juce::Array<juce::MidiMessageSequence::MidiEventHolder*> repeated;
    for (auto* e : sequence)
        if (e->message.isNoteOn()
            && ! seen.insert ({ tickOf (e->message.getTimeStamp()), e->message.getChannel(), e->message.getNoteNumber() }).second)
            repeated.add (e);

    // Repeats are deleted only after the scan, so the sequence is not altered while it is
    // iterated. deleteEvent with true also removes the paired note-off, and the index is looked up
    // again because each deletion shifts later events.
    for (auto* e : repeated)
    {
        const int index = sequence.getIndexOf (e);
        if (index >= 0)
            sequence.deleteEvent (index, true);
    }
}

/** A copy with fresh pairs, its note-ons (velocity above 0) passed to change (holder, chords). A
    note moved onto a note its chord already holds goes. */
template <typename Change> juce::MidiMessageSequence changeNoteOns (const juce::MidiMessageSequence& sequence, Change&& change)
{
    juce::MidiMessageSequence result (sequence);
    result.updateMatchedPairs();
    // The chord map is built once before any change, so a callback asking bassOfTick sees each
    // chord's original bass even after other notes of that chord have moved.
    const auto chords = chordsOf (result);
    for (auto* e : result)
        if (e->message.isNoteOn())
            change (*e, chords);
    dropRepeatedChordNotes (result);
    result.updateMatchedPairs();
    return result;
}

juce::Array<int> sorted (juce::Array<int> chord)
{
    chord.sort();
    return chord;
}
} // namespace

juce::Array<int> raiseSecondNoteOctave (const juce::Array<int>& chord)
{
    auto result = chord;
    if (result.size() > 1)
        result.set (1, result[1] + 12);
    // The note at index 1 is raised whatever the order of the input; re-sorting turns {48, 52, 55}
    // into {48, 55, 64}, as lowering the top gives {43, 48, 52} and raising the bass {52, 55, 60}.
    return sorted (result);
}

juce::Array<int> lowerTopNoteOctave (const juce::Array<int>& chord)
{
    auto result = chord;
    if (! result.isEmpty())
        result.set (result.size() - 1, result.getLast() - 12);
    return sorted (result);
}

juce::Array<int> raiseBassNoteOctave (const juce::Array<int>& chord)
{
    auto result = chord;
    if (! result.isEmpty())
        result.set (0, result[0] + 12);
    return sorted (result);
}

int intervalDissonance (int a, int b)
{
    static constexpr int weights[] = { 0, 9, 6, 1, 1, 3, 6, 1, 3, 2, 5, 8 };
    // The difference is taken in 64 bits so that extreme ints cannot overflow, and it is not
    // folded, so 1 and 11 semitones read different weights and 13 reads the same weight as 1.
    return weights[positiveModulo (std::abs ((juce::int64)a - b), 12)];
}

void analyseChordBass (const juce::MidiMessageSequence& sequence, int& chordCount, int& bassChordCount, int& averageBass)
{
    const auto chords = chordsOf (sequence);
    chordCount = (int)chords.size();
    bassChordCount = 0;
    double sum = 0.0;
    for (const auto& [tick, notes] : chords)
    {
        if (hasDedicatedBass (notes))
        {
            ++bassChordCount;
            sum += notes.front();
        }
    }
    // Without any chord that has a dedicated bass, averageBass keeps the caller's value; otherwise
    // the average is truncated.
    if (bassChordCount > 0)
        averageBass = (int)(sum / bassChordCount);
}

juce::MidiMessageSequence addDedicatedBassNotes (const juce::MidiMessageSequence& sequence, int targetNote, bool* added)
{
    juce::MidiMessageSequence input (sequence);
    input.updateMatchedPairs();

    std::map<int, int> newBass;
    for (const auto& [tick, notes] : chordsOf (input))
    {
        if (notes.empty() || hasDedicatedBass (notes))
            continue;
        const int bass = notes.front();
        // Chord {48, 52, 55} with target 42 gets 36. With target 54 it would get 48, which the
        // chord already holds, so nothing is added.
        const int chosen = intoMidiRange (nearestCandidate (bass, targetNote));
        if (! std::binary_search (notes.begin(), notes.end(), chosen)) // a note the chord has is not added again
            newBass[tick] = chosen;
    }

    bool anyAdded = false;
    juce::MidiMessageSequence result;
    for (const auto* e : input)
    {
        // Only the first paired note-on met at a tick lends its channel, velocity and length to
        // the new bass. Erasing the entry prevents a second copy, and a chord whose note-ons all
        // lack a note-off gets no bass.
        if (e->message.isNoteOn() && e->noteOffObject != nullptr)
        {
            const auto it = newBass.find (tickOf (e->message.getTimeStamp()));
            if (it != newBass.end())
            {
                auto on = e->message;
                on.setNoteNumber (it->second);
                auto off = e->noteOffObject->message;
                off.setNoteNumber (it->second);
                result.addEvent (on);
                result.addEvent (off);
                anyAdded = true;
                newBass.erase (it);
            }
        }
        result.addEvent (e->message);
    }
    result.updateMatchedPairs();
    if (added != nullptr)
        *added = anyAdded;
    return result;
}

juce::MidiMessageSequence moveBassNotesTowardTarget (const juce::MidiMessageSequence& sequence, int targetNote)
{
    juce::MidiMessageSequence paired (sequence);
    paired.updateMatchedPairs();
    const auto chords = chordsOf (paired);

    int average = targetNote, lowest = 1000, highest = -1000;
    if (! chords.empty())
    {
        double sum = 0.0;
        for (const auto& [tick, notes] : chords)
        {
            sum += notes.front();
            lowest = std::min (lowest, notes.front());
            highest = std::max (highest, notes.front());
        }
        average = (int)(sum / (double)chords.size());
    }

    // The shift is a multiple of 12 because the candidate keeps the pitch class of average:
    // average 55 and target 42 give candidate 43 and shift -12. The loops keep the lowest and
    // highest bass inside 0 … 127, and without chords the shift stays 0.
    int shift = nearestCandidate (average, targetNote) - average;
    while (lowest + shift < 0)
        shift += 12;
    while (highest + shift > 127)
        shift -= 12;

    return changeNoteOns (paired,
                          [shift] (auto& e, const Chords& all)
                          {
                              const int note = e.message.getNoteNumber();
                              if (note == bassOfTick (all, e.message.getTimeStamp()))
                                  changeNote (e, intoMidiRange ((juce::int64)note + shift));
                          });
}

juce::MidiMessageSequence adjustOctaveByBassSpacing (const juce::MidiMessageSequence& sequence)
{
    const auto chords = chordsOf (sequence);
    int offset = -1000;
    for (const auto& [tick, notes] : chords)
    {
        if (notes.size() < 2)
            continue;
        // room is how far the second note lies beyond 6 semitones above the bass: {36, 60, 64}
        // gives 60 - 42 = 18, one octave, offset -12. Taking the maximum keeps the smallest drop,
        // so a single chord with room under 12 holds every chord at 0.
        const int room = notes[1] - (notes[0] + 6);
        const int octaves = room >= 0 ? room / 12 : 0;
        offset = std::max (offset, -12 * octaves);
    }
    if (offset == -1000)
        return changeNoteOns (sequence, [] (auto&, const Chords&) {});

    return changeNoteOns (sequence,
                          [offset] (auto& e, const Chords& all)
                          {
                              const int note = e.message.getNoteNumber();
                              const int bass = bassOfTick (all, e.message.getTimeStamp());
                              if (note != bass)
                                  changeNote (e, intoMidiRange ((juce::int64)note + offset));
                          });
}

juce::MidiMessageSequence raiseToTopOctaves (const juce::MidiMessageSequence& sequence)
{
    juce::MidiMessageSequence result (sequence);
    result.updateMatchedPairs();
    int shift = 1000;
    for (const auto* e : result)
        if (e->message.isNoteOnOrOff())
            shift = std::min (shift, 12 * ((127 - e->message.getNoteNumber()) / 12));
    if (shift == 1000)
        return result;
    // Note-offs move together with the note-ons, so pairs stay matched without the repeat-dropping
    // pass.
    for (auto* e : result)
        if (e->message.isNoteOnOrOff())
            e->message.setNoteNumber (e->message.getNoteNumber() + shift);
    result.updateMatchedPairs();
    return result;
}

juce::MidiMessageSequence placeChordsInRegisters (const juce::MidiMessageSequence& sequence, const ChordRegisters& r)
{
    // Per chord tick: old note -> new note, for the chords that need a move.
    std::map<int, std::map<int, int>> moves;
    juce::MidiMessageSequence paired (sequence);
    paired.updateMatchedPairs();
    for (const auto& [tick, notes] : chordsOf (paired))
    {
        if (notes.empty())
            continue;
        const int bass = notes.front();
        const bool bassFits = bass >= r.bassLow && bass <= r.bassHigh;
        const bool upperFits =
            std::all_of (notes.begin() + 1, notes.end(), [&] (int n) { return n >= r.upperLow && n <= r.upperHigh && n > bass; });
        if (bassFits && upperFits)
            continue;

        // Example with bass 36 … 47 and upper 48 … 72: chord {60, 64, 67} moves its bass 60 to 36,
        // low is 48, k = 0 fits at distance |131 - 120| = 11 and k = -1 at 13, so the chord
        // becomes {36, 64, 67}.
        int newBass = bass;
        while (newBass < r.bassLow)
            newBass += 12;
        while (newBass > r.bassHigh)
            newBass -= 12;
        auto& move = moves[tick];
        move[bass] = newBass;
        if (notes.size() < 2)
            continue;

        const int low = std::max (r.upperLow, newBass + 1);
        const int lowest = notes[1], highest = notes.back();
        // The common octave move that puts every upper note into low … upperHigh with their middle
        // nearest the register's middle (on a tie, the smaller move).
        int best = std::numeric_limits<int>::max();
        // Comparing sums (twice the midpoints) avoids halves.
        const auto distance = [&] (int k) { return std::abs (lowest + highest + 24 * k - (low + r.upperHigh)); };
        for (int k = -11; k <= 11; ++k)
            if (lowest + 12 * k >= low && highest + 12 * k <= r.upperHigh
                && (best == std::numeric_limits<int>::max() || distance (k) < distance (best)
                    || (distance (k) == distance (best) && std::abs (k) < std::abs (best))))
                best = k;
        for (size_t i = 1; i < notes.size(); ++i)
        {
            int n = notes[i];
            if (best != std::numeric_limits<int>::max())
                n += 12 * best;
            else
            {
                // When no single octave move fits every upper note, each note is moved on its own,
                // up to low and then down to upperHigh, which can change the chord's spacing.
                while (n < low)
                    n += 12;
                while (n > r.upperHigh)
                    n -= 12;
            }
            move[notes[i]] = n;
        }
    }
    if (moves.empty())
        return paired;

    return changeNoteOns (paired,
                          [&moves] (auto& e, const Chords&)
                          {
                              const auto chord = moves.find (tickOf (e.message.getTimeStamp()));
                              if (chord == moves.end())
                                  return;
                              // Notes are found by their original number within their tick; ticks
                              // without an entry are left unchanged.
                              const auto move = chord->second.find (e.message.getNoteNumber());
                              if (move != chord->second.end())
                                  changeNote (e, move->second);
                          });
}

juce::MidiMessageSequence transposeSequence (const juce::MidiMessageSequence& sequence, int semitones)
{
    return changeNoteOns (sequence,
                          [semitones] (auto& e, const Chords&) {
                              // Clamping rather than folding: 126 + 3 gives 127, so notes pushed
                              // past an edge can collide and are then dropped.
                              changeNote (e, (int)juce::jlimit ((juce::int64)0, (juce::int64)127,
                                                                (juce::int64)e.message.getNoteNumber() + semitones));
                          });
}

juce::MidiMessageSequence shiftUpperNotesOctave (const juce::MidiMessageSequence& sequence, int octaves)
{
    // Octaves are clamped to ±11 and the shift kept in 64 bits; moved upper notes fold back into 0
    // … 127 by whole octaves.
    const auto shift = 12 * (juce::int64)juce::jlimit (-11, 11, octaves);
    return changeNoteOns (sequence,
                          [shift] (auto& e, const Chords& all)
                          {
                              const int note = e.message.getNoteNumber();
                              if (note != bassOfTick (all, e.message.getTimeStamp()))
                                  changeNote (e, intoMidiRange (note + shift));
                          });
}

juce::Array<int> rankNotesByDissonance (const juce::Array<int>& candidates, const juce::Array<int>& chordNotes,
                                        const juce::Array<int>& penalisedNotes)
{
    static constexpr int weights[] = { 0, 8, 5, 0, 0, 2, 4 };
    std::set<std::pair<int, int>> ranked;
    for (auto x : candidates)
    {
        const int d = positiveModulo (x, 12);
        // A penalised candidate is matched by exact note, not by pitch class, and each of its
        // weights rises by 40 % with truncation (5 becomes 7).
        const bool penalised = penalisedNotes.contains (x);
        int score = 0;
        for (auto y : chordNotes)
        {
            const int distance = std::abs (positiveModulo (y, 12) - d);
            const int w = weights[std::min (distance, 12 - distance)];
            score += penalised ? w * 14 / 10 : w;
        }
        // The set orders by score and then pitch class, and merges equal pairs, so the result
        // holds pitch classes, least dissonant first, and may be shorter than candidates.
        ranked.insert ({ score, d });
    }
    juce::Array<int> result;
    for (const auto& entry : ranked)
        result.add (entry.second);
    return result;
}

juce::String textBeforeFirstBlank (const juce::String& text)
{
    // Without a blank both helpers give an empty string; "a b c" splits into "a" and "b c".
    const int blank = text.indexOfChar (' ');
    return blank < 0 ? juce::String() : text.substring (0, blank);
}

juce::String textAfterFirstBlank (const juce::String& text)
{
    const int blank = text.indexOfChar (' ');
    return blank < 0 ? juce::String() : text.substring (blank + 1);
}
