#pragma once

#include <juce_core/juce_core.h>

/**
    Page presets named by base name: "Name.pge", "Name 01.pge", "Name 02.pge" … are variants of
    one preset "Name".
*/

/** The sorted, distinct base names of the "*.pge" files in the folder and below it: the file
    name without extension and without a last word made of digits only ("B 01" and "B" give "B";
    "C 4 5" gives "C 4"). */
juce::StringArray listPresetBaseNames (const juce::File& folder);

/** How pickPresetVariant chooses among several variants. */
enum class PresetVariantChoice
{
    uniqueOnly, // only a name with exactly one variant gives a file
    seeded,     // a generator seeded with the seed picks one
    fromClock   // a generator seeded from the clock picks one
};

/** The variant file of the base name in the folder itself: "Name.pge" when present, then
    "Name 01.pge", "Name 02.pge" … until three numbers in a row are missing. A name that is not a
    plain file name (separators, "..") or that has no variant (or, with uniqueOnly, several) gives
    a file that does not exist, inside the folder. */
juce::File pickPresetVariant (const juce::File& folder, const juce::String& baseName, PresetVariantChoice choice, int seed = 0);

/** The candidates pickPresetVariant chooses from, in order. */
juce::Array<juce::File> presetVariantCandidates (const juce::File& folder, const juce::String& baseName);
