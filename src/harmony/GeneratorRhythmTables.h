#pragma once

#include <juce_core/juce_core.h>

/**
    The rhythm masks of the chord-progression generator. A mask is a text of "0" (a chord starts on
    this eighth note) and "-" (nothing starts), grouped by blanks that carry no meaning.
*/
enum class RhythmTable
{
    oneBar,
    twoBarsStraight,
    twoBarsLoose,
    eightBarsStraight
};

/** The masks of a table for a chord count, as written; empty when the table has none. */
const juce::StringArray& rhythmMasks (RhythmTable table, int chordCount);
