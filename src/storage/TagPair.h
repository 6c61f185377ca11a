#pragma once

#include <juce_core/juce_core.h>

/**
    A preset tag as a name and a value ("Trigger" and "Single notes"). Text form name + ":" + value;
    lists of tags are joined with ",". Two pairs are equal when name and value are equal (letter case
    counts).
*/
struct TagPair
{
    TagPair() = default;
    TagPair (const juce::String& tagName, const juce::String& tagValue)
        : name (tagName),
          value (tagValue)
    {
    }

    /** name + ":" + value, both trimmed. */
    juce::String makeTagText() const;

    /** Splits at ":" (double quotes protect a colon); exactly two pieces give the trimmed name and
        value, anything else an empty pair. */
    static TagPair parseTag (const juce::String& text);

    /** Splits at "," (double quotes respected) and parses every piece, keeping empty pairs. */
    static juce::Array<TagPair> parseTagList (const juce::String& text);

    static juce::String joinTagList (const juce::Array<TagPair>& pairs);

    bool operator== (const TagPair& other) const { return name == other.name && value == other.value; }
    bool operator!= (const TagPair& other) const { return ! operator== (other); }

    juce::String name;
    juce::String value;
};
