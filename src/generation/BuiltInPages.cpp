/*
 * Builds the script of the built-in chords patch from an embedded page resource.
 */
#include "generation/BuiltInPages.h"

#include "base/EmbeddedResources.h"

juce::String builtInChordsPatchScript()
{
    int size = 0;
    const char* data = getEmbeddedResource ("chordsPageCorvalis_txt", size);
    // A missing resource still yields the "simple: " prefix with an empty page after it; the text
    // is trimmed of surrounding whitespace.
    return "simple: " + (data != nullptr ? juce::String::fromUTF8 (data, size).trim() : juce::String());
}
