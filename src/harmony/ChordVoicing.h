#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*
    Chord voicing and bass completion: stateless functions on chords (arrays of note numbers)
    and on chord sequences (MIDI message sequences with matched note-off partners).

    Within a sequence, a chord is the set of distinct note numbers of the note-ons with velocity
    above 0 whose time stamps have the same integer tick; its lowest note is its bass. A chord has a
    dedicated bass when it has at least four distinct notes and its second note lies more than
    5 semitones above the bass.

    Every sequence function returns a new sequence with updated matched pairs; a changed note-on
    takes its note-off partner along. No function ever moves a note outside 0 … 127: a shift that
    would is reduced by octaves. A note moved onto a note its chord already holds (same channel)
    is dropped with its note-off, and no note is added twice to a chord: repeated notes could not
    be paired again.
*/

/** The chord (sorted ascending) with the element at position 1 raised by an octave. */
juce::Array<int> raiseSecondNoteOctave (const juce::Array<int>& chord);
/** The chord (sorted ascending) with its last element lowered by an octave. */
juce::Array<int> lowerTopNoteOctave (const juce::Array<int>& chord);
/** The chord (sorted ascending) with the element at position 0 raised by an octave. */
juce::Array<int> raiseBassNoteOctave (const juce::Array<int>& chord);

/** Dissonance weight of the interval between two notes (0 for unison … 9 for a minor second). */
int intervalDissonance (int a, int b);

/** Counts the chords and those with a dedicated bass; averageBass becomes the mean bass of the
    latter (truncated) and is left alone when there is none. */
void analyseChordBass (const juce::MidiMessageSequence& sequence, int& chordCount, int& bassChordCount, int& averageBass);

/** Adds to every chord without a dedicated bass one bass note of its bass's pitch class near
    targetNote (copied from its first note-on with a partner). added, when given, tells whether any was. */
juce::MidiMessageSequence addDedicatedBassNotes (const juce::MidiMessageSequence& sequence, int targetNote,
                                                 bool* added = nullptr);

/** Moves every bass note by the same number of semitones so the mean bass lands near targetNote. */
juce::MidiMessageSequence moveBassNotesTowardTarget (const juce::MidiMessageSequence& sequence, int targetNote);

/** Lowers the upper notes by the largest whole number of octaves every chord allows while its second
    note stays at least 6 semitones above its bass. */
juce::MidiMessageSequence adjustOctaveByBassSpacing (const juce::MidiMessageSequence& sequence);

/** Raises every note by the largest common number of octaves that keeps all at or below 127. */
juce::MidiMessageSequence raiseToTopOctaves (const juce::MidiMessageSequence& sequence);

/** Registers a voiced chord belongs in: its bass and its upper notes (MIDI note numbers). */
struct ChordRegisters
{
    int bassLow = 28, bassHigh = 55;
    int upperLow = 48, upperHigh = 84;
};

/** Moves each chord that lies outside the registers into them by octaves: its bass into the bass
    register, then its upper notes by one common number of octaves into the upper register above
    the bass (their middle nearest the register's middle), or, when they span more than that
    register, each note folded into it. Chords inside the registers stay as they are; no pitch class is lost. */
juce::MidiMessageSequence placeChordsInRegisters (const juce::MidiMessageSequence& sequence,
                                                  const ChordRegisters& registers = {});

/** Every note moved by semitones, clamped to 0 … 127. */
juce::MidiMessageSequence transposeSequence (const juce::MidiMessageSequence& sequence, int semitones);

/** The notes other than each chord's bass moved by whole octaves (reduced by octaves at the range ends). */
juce::MidiMessageSequence shiftUpperNotesOctave (const juce::MidiMessageSequence& sequence, int octaves);

/** The candidates' pitch classes in ascending order of their dissonance against the chord notes, a tie
    broken by the smaller pitch class; a candidate in penalisedNotes weighs each interval 1.4 times. */
juce::Array<int> rankNotesByDissonance (const juce::Array<int>& candidates, const juce::Array<int>& chordNotes,
                                        const juce::Array<int>& penalisedNotes);

/** The part before the first blank; empty when there is none. */
juce::String textBeforeFirstBlank (const juce::String& text);
/** The part after the first blank, untrimmed; empty when there is none. */
juce::String textAfterFirstBlank (const juce::String& text);
