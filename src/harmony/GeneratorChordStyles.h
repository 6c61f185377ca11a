#pragma once

#include <juce_core/juce_core.h>

/**
    A chord style of the generator's "Chords from Bass Notes" line: the chord-type names tried for
    a chord over the root, over other degrees, as second choice and as fallback.
*/
struct GeneratorChordStyle
{
    juce::StringArray tonicTypes;
    juce::StringArray degreeTypes;
    bool degreeInversions = false;
    juce::StringArray secondTypes;
    bool secondInversions = false;
    juce::StringArray fallbackTypes;
};

/** The style of that name (trimmed, lower case); a style with empty lists for an unknown name. */
const GeneratorChordStyle& findGeneratorChordStyle (const juce::String& name);
