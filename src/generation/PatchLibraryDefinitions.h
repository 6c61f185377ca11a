#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>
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
    /** As apply, on UTF-8 bytes. */
    void applyTo (std::string& line) const;
    /** Whether a name could occur in the line (ended by a zero byte): some byte of it starts a
        name. Most lines hold none, and they are left as they are without a search for every name. */
    bool mayHoldName (const char* line) const;
    /** The first definition from index on whose name occurs in the line; the number of
        definitions when there is none. */
    size_t firstOccurringFrom (const std::string& line, size_t index) const;

    static unsigned openingOf (char first, char second) { return (unsigned char)first | (unsigned)(unsigned char)second << 8; }

    std::vector<std::pair<std::string, std::string>> definitions; // UTF-8
    /** The bytes that names start with, each once. */
    std::string nameStartBytes;
    /** The definitions (in their order) by the first two bytes of their names; those of a name of one byte. */
    std::unordered_map<unsigned, std::vector<size_t>> namesByOpening;
    std::vector<size_t> oneByteNames;
};

/** Every occurrence of a non-empty `from` replaced in the UTF-8 bytes, left to right, as the
    framework's replace does; false when from does not occur. A whole-character pattern can only
    match at character boundaries, and byte search is many times faster than the framework's
    character-wise one on the long template lines of a library. */
bool replaceAllBytes (std::string& text, const std::string& from, const std::string& to);
