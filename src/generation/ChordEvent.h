#pragma once

#include <juce_core/juce_core.h>

/** One chord onset of the (stretched) chord progression, as page scripts see it. Times are in
    ticks, already scaled by the generator's speed factor. */
struct ChordEvent
{
    int time = 0;
    /** Lowest note of the chord; 127 before the first note is added. */
    int lowestNote = 127;
    /** The chord's notes, ascending, without repeats. */
    juce::Array<int> notes;
    /** Lowest note minus the previous chord's lowest note. */
    int bassMove = 0;
    /** For note k: note k minus the previous chord's note min(k, previous count - 1). */
    juce::Array<int> noteMoves;
    /** Onset of the chord before (for the first chord: the last chord's onset). */
    int previousTime = 0;
};
