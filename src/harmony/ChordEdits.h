#pragma once

#include <juce_core/juce_core.h>

/*
    The chord-edit commands of the chord display's menu, applied to the notes of one chord.

    Commands: "Bass note one octave up", "Bass note one octave down", "Invert up", "Invert down",
    "Chord one octave up", "Chord one octave down", a root and a chord type ("A m7", "C# major":
    a new chord above the old bass, the root then going into the bass), and a bare note name
    ("F#": a new bass note in the octave of averageBass). Any other text changes nothing.
*/

/** The chord's notes after the command: every note within 0 … 127 and each note once (a note
    pushed beyond the range stays at its end). The order of the result is not meaningful. */
juce::Array<int> editChordNotes (juce::Array<int> notes, const juce::String& command, int averageBass);
