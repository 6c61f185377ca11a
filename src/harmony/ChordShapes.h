#pragma once

#include <juce_core/juce_core.h>

/*
    The chord-shape table: for each known set of pitch classes, the closed voicing that names its
    root. Built once per process from the shape list and never changed after; safe to read from
    any thread. The input transformer and scale fitting share it.
*/

/** Every value in decimal followed by a comma ("0,4,7,"). */
juce::String chordShapeKey (const juce::Array<int>& pitchClasses);

/** The closed root position of the notes: the table's voicing of their distinct pitch classes,
    moved so that its lowest note is that note's pitch class plus baseNote, an octave higher when
    that lies below target. Empty for fewer than three notes or an unknown shape. */
juce::Array<int> closedRootPosition (const juce::Array<int>& notes, int baseNote, int target);

/** The pitch class that a bass line builds its fifths and octaves on: the chord's bass note (its
    lowest) when the chord holds the perfect fifth above it, so that those fifths are tones of the
    chord (Cadd9, Fsus4, Dm7/F as F6); else the root that the chord's shape names (G for G/B, E for
    E/G#, A for Am7/G); -1 for fewer than three notes, or for an unknown shape without that fifth. */
int bassLineRootPitchClass (const juce::Array<int>& notes);

/** The same for a chord given as its number of notes, the pitch class of its bass and the set of its
    pitch classes (bit n for pitch class n): reads a table built once with the shape table and
    allocates nothing, so the note engine can ask it on every chord. */
int bassLineRootPitchClass (int noteCount, int bassClass, unsigned pitchClassSet);
