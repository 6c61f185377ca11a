/*
 * Parses generator definitions from settings text into option lines stored by name.
 * loadFromSettings reads two list values that name settings keys, fetches each key's text and
 * hands its lines to addDefinition. That function keeps the key:value lines and records the name,
 * and findDefinition looks a stored definition up.
 */
#include "harmony/GeneratorDefinitions.h"

#include "base/TextUtilities.h"

void GeneratorDefinitions::addDefinition (const juce::String& name, const juce::StringArray& lines, bool visible)
{
    auto definitionName = name;
    OptionLines options;

    for (const auto& raw : lines)
    {
        // Definitions are user-editable settings text: broken UTF-8 keeps only its ASCII part.
        const auto line = withValidUtf8 (raw).trim();
        // Lines starting with "- " and lines without a colon are skipped rather than read as
        // options.
        if (line.isEmpty() || line.startsWith ("- ") || ! line.containsChar (':'))
            continue;

        const auto parts = splitAtFirst (line, ':');
        if (parts.size() != 2)
            continue;
        const auto& key = parts[0];
        const auto& value = parts[1];

        juce::StringArray alternatives;
        // A value with a bar is split into alternatives even on a Name line, so "Name:a|b" becomes
        // an option line and does not rename the definition.
        if (value.containsChar ('|'))
            alternatives = splitToStringArray (value, "|", false);
        else if (value.isEmpty())
            continue;
        else if (key == "Name")
        {
            definitionName = value;
            continue;
        }
        else
            alternatives.add (value);

        alternatives.trim();
        alternatives.removeEmptyStrings();
        if (alternatives.isEmpty())
            continue;

        // Each stored line is the key followed by its nonempty trimmed alternatives; for example
        // "Mode:a|b" gives Mode, a, b.
        alternatives.insert (0, key);
        options.push_back (alternatives);
    }

    if (options.empty())
        return;

    // A definition without option lines is neither stored nor offered. A repeated name replaces
    // the stored options, and the name is offered again.
    if (visible)
        visibleNames.add (definitionName);
    definitions[definitionName] = std::move (options);
}

void GeneratorDefinitions::loadFromSettings (const std::function<juce::String (const juce::String&)>& lookup)
{
    // Hidden definitions load first, so a visible one with the same name replaces their options.
    for (const auto* listName : { "chordProgressionGeneratorsInvisible", "chordProgressionGenerators" })
    {
        const bool visible = juce::String (listName) == "chordProgressionGenerators";
        const auto list = lookup (listName);
        if (list.isEmpty())
            continue;

        for (auto item : splitToStringArray (list, ";", false))
        {
            item = item.trim();
            if (item.isEmpty())
                continue;

            const auto text = lookup (item);
            if (text.isNotEmpty())
                addDefinition ("tmp", splitToStringArray (text, "\n", false), visible);
        }
    }
}

const GeneratorDefinitions::OptionLines* GeneratorDefinitions::findDefinition (const juce::String& name) const
{
    const auto found = definitions.find (name);
    return found == definitions.end() ? nullptr : &found->second;
}
