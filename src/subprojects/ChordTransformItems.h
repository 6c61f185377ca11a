#pragma once

#include <juce_core/juce_core.h>

class PatternActions;

/**
    The transform items of the chord-transform engine's choosers: edits applied to one pattern
    after the row's preset was copied.
*/
struct ChordTransformItems
{
    static constexpr const char* nothing = "Nothing";
    static constexpr const char* separator = "--------";
    static constexpr const char* pickOneMelodyRow = "Pick only one melody row";
    static constexpr const char* nonChordsPrefix = "Non-chords: ";

    /** The items of a row kind: "chords" (35 items), "nonchords" (without the three MultiPlay
        items) or "fx" (page-wide: the pick-one item, the 32 items, and each again prefixed by
        "Non-chords: "); each list starts with "Nothing" and a separator. */
    static juce::StringArray list (const juce::String& kind);

    /** The row items in list order. */
    static juce::StringArray rowItems (bool withMultiPlay);

    /** Applies one item (without prefix) to the pattern of the actions; unknown texts, "Nothing",
        separators and the items handled by the generation itself change nothing. */
    static void apply (const juce::String& item, PatternActions& actions);
};
