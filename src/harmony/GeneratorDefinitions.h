#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

/**
    The chord-progression generators' definitions: per generator name, its option lines (key as
    written, then one or more alternatives), the names offered to the user in the order added, and
    the name of the generator that made the current progression.
*/
class GeneratorDefinitions
{
public:
    using OptionLines = std::vector<juce::StringArray>;

    /** Parses the definition lines; when any option line results, stores them under the "Name"
        line's value (else under name) and, when visible, offers that name. */
    void addDefinition (const juce::String& name, const juce::StringArray& lines, bool visible);

    /** Loads the generators named in the settings values "chordProgressionGeneratorsInvisible"
        (hidden) and "chordProgressionGenerators" (offered); lookup reads a settings string value
        ("" when missing). */
    void loadFromSettings (const std::function<juce::String (const juce::String&)>& lookup);

    juce::StringArray getNames() const { return visibleNames; }
    const juce::String& getRememberedName() const noexcept { return rememberedName; }
    void setRememberedName (const juce::String& name) { rememberedName = name; }
    void clearRememberedName() { rememberedName.clear(); }

    /** The option lines of a definition; null when no definition has that name. */
    const OptionLines* findDefinition (const juce::String& name) const;

private:
    juce::String rememberedName;
    juce::StringArray visibleNames;
    std::map<juce::String, OptionLines> definitions;
};
