#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The degree patterns of the "trance" chord list: scale degrees relative to the key's root
    (0 the root, 1 the next scale note up, −1 the next one down). */
const std::vector<std::vector<int>>& tranceDegreePatterns();

/** The three lists of eight-digit degree texts (digits 0 … 5, no digit equal to its neighbour):
    0 starts every entry on the root, 1 ends every entry on it, 2 is the free list. */
const juce::StringArray& vellicorDegreeList (int list);
