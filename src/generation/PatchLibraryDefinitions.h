#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

/** The DEFINE names of a patch library and their values. A line gets every definition applied in
    the order the names were first defined; defining a name again replaces its value. */
class PatchLibraryDefinitions
{
public:
    void define (const juce::String& name, const juce::String& value);
    /** The line with every occurrence of every name replaced by its value. */
    juce::String apply (const juce::String& line) const;
    /** Names and values in definition order. */
    std::vector<std::pair<juce::String, juce::String>> entries() const;

private:
    std::vector<std::pair<std::string, std::string>> definitions; // UTF-8
};

/** Every occurrence of a non-empty `from` replaced, left to right, as the framework's replace does.
    Works on the UTF-8 bytes: a whole-character pattern can only match at character boundaries, and
    byte search is many times faster than the framework's character-wise one on the long template
    lines of a library. */
juce::String replaceAllOccurrences (const juce::String& text, const juce::String& from, const juce::String& to);
