#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

/** The lines every instance parses before the embedded "variables" text. */
juce::String defaultUiVariablesText();

/** The typed settings of one instance: four maps from an exact, case-sensitive name to a
    text, an integer, a double or a colour, filled from the "variables" language.

    A line "name = value" writes the text map and, when the value carries the marker
    "int ", "double " or "colour ", also the map of that type; "name += value" appends
    (texts on a new line, numbers added, colours replaced); "//" starts a comment.

    Reads and writes take a lock, so the generation thread may read while the message
    thread stores a text or a double. */
class VariablesStore
{
public:
    VariablesStore() = default;

    /** Parses the text line by line into the maps; entries are never removed. */
    void parse (const juce::String& text);

    /** The built-in lines followed by the embedded text "variablesCorvalis_txt" when it exists. */
    static juce::String buildUiVariablesText();

    int getInt (const juce::String& name, int defaultValue) const;
    double getDouble (const juce::String& name, double defaultValue) const;
    juce::String getString (const juce::String& name, const juce::String& defaultValue) const;
    /** Opaque black when the name has no colour. */
    juce::Colour getColour (const juce::String& name) const;

    void setString (const juce::String& name, const juce::String& value);
    void setDouble (const juce::String& name, double value);
    void setInt (const juce::String& name, int value);

private:
    void parseLine (const juce::String& line);

    juce::CriticalSection lock;
    juce::HashMap<juce::String, juce::String> strings;
    juce::HashMap<juce::String, int> ints;
    juce::HashMap<juce::String, double> doubles;
    juce::HashMap<juce::String, juce::uint32> colours;

    JUCE_DECLARE_NON_COPYABLE (VariablesStore)
};
