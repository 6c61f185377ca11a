/*
 * Builds and parses a text of variable definitions into four lookups (strings, ints, doubles,
 * colours) guarded by one lock. Each line is "name = value" or "name += value", with anything
 * after "//" cut away. Every assigned value is stored as a string, and a value containing "int ",
 * "double " or "colour " is also stored as that type. buildUiVariablesText puts the built-in
 * defaults before the embedded resource text, so the resource's lines are parsed later and
 * replace, or append to, the defaults of the same name. Getters return the caller's default, or
 * opaque black for colours, when the name is absent.
 */
#include "core/VariablesStore.h"

#include "base/EmbeddedResources.h"
#include "base/TextUtilities.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
/** Every hexadecimal digit shifts the value left by four bits; other characters are skipped. */
juce::uint32 hexColourValue (const juce::String& text)
{
    // The '#' is skipped, so "#FF487E89" gives 0xFF487E89, while "#424242" gives 0x00424242 with
    // zero alpha; digits beyond eight push the leading ones out of the 32 bits.
    juce::uint32 value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);
        if (digit >= 0)
            value = (value << 4) + static_cast<juce::uint32> (digit);
    }
    return value;
}

juce::String withoutMarker (const juce::String& value, const char* marker)
{
    // Every occurrence of the marker is removed, not only the leading one.
    return value.replace (marker, "").trim();
}

int wrappingSum (int a, int b)
{
    // Adding as unsigned makes overflow wrap, e.g. INT_MAX plus 1 gives INT_MIN.
    return static_cast<int> (static_cast<juce::uint32> (a) + static_cast<juce::uint32> (b));
}
} // namespace

juce::String defaultUiVariablesText()
{
    return "testString = hello world\n"
           "testString2 = hello\n"
           "testString2 += world\n"
           "testInt = int 42\n"
           "testDouble = double 0.42\n"
           "testColour = colour #424242\n"
           "playButtonActive = colour #FF487E89\n"
           "playButtonInactive = colour #FF4E4E4E\n"
           "cModificatorComponentsHolder = colour #FF1B1B1B\n"
           "cMainPanel = colour #FF2A2A2A\n"
           "cMainBackground = colour #FF2A2A2A\n"
           "uiWidth = int 900\n"
           "uiHeight = int 510\n"
           "chordTransformActions =  Test 1 = 20,9,0,0,0,0,0_;\n"
           "chordTransformActions += Test 2 = 2,9,0,0,0,0,0_;\n"
           "// loadPatchesInWkqDirectory = Lyrandel/presets\n"
           "automaticTagsFromNames = piano = piano, keys; melodic = melody, melodic, lead; glide = glide\n";
}

juce::String VariablesStore::buildUiVariablesText()
{
    auto text = defaultUiVariablesText();
    int size = 0;
    if (const auto* data = getEmbeddedResource ("variablesCorvalis_txt", size))
    {
        // 8-bit text up to the resource's terminating zero byte.
        text << juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + std::strlen (data))) << "\n";
    }
    return text;
}

void VariablesStore::parse (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    // The whole text is parsed under the lock, so a reader never sees it half applied.
    for (auto line : splitLines (text))
    {
        line = line.trim();
        if (line.isNotEmpty())
            parseLine (line);
    }
}

void VariablesStore::parseLine (const juce::String& rawLine)
{
    // Cutting the comment first turns "// loadPatches… = …" into an empty line with no "=", which
    // is then skipped.
    const auto comment = rawLine.indexOf ("//");
    const auto line = comment >= 0 ? rawLine.substring (0, comment) : rawLine;

    const auto append = line.indexOf ("+=");
    // "+=" is looked for first because the "=" search would also match inside it.
    const auto assign = line.indexOf ("=");
    if (append < 0 && assign < 0)
        return;

    const bool isAppend = append >= 0;
    const auto split = isAppend ? append : assign;
    const auto name = line.substring (0, split).trim();
    // Only the first separator splits, so "chordTransformActions =  Test 1 = 20,9,…" keeps "Test 1
    // = 20,9,…" as its value.
    const auto value = line.substring (split + (isAppend ? 2 : 1)).trim();

    // Appends join with a line break ("testString2" becomes "hello\nworld"); appending to an
    // unknown name acts as a plain assignment.
    if (isAppend && strings.contains (name))
        strings.set (name, strings[name] + "\n" + value);
    else
        strings.set (name, value);

    if (value.contains ("int "))
    {
        const auto number = parseLenientInt (withoutMarker (value, "int "));
        // "testInt += int 1" after "testInt = int 42" would give 43.
        ints.set (name, isAppend && ints.contains (name) ? wrappingSum (ints[name], number) : number);
    }
    else if (value.contains ("double "))
    {
        const auto number = parseFiniteDouble (withoutMarker (value, "double ")).value_or (0.0);
        const auto sum = isAppend && doubles.contains (name) ? doubles[name] + number : number;
        // A sum that overflows to infinity is dropped, and the new number alone is kept.
        doubles.set (name, std::isfinite (sum) ? sum : number);
    }
    else if (value.contains ("colour "))
    {
        // Colours never accumulate: a "+=" line replaces the earlier colour.
        colours.set (name, hexColourValue (withoutMarker (value, "colour ")));
    }
}

int VariablesStore::getInt (const juce::String& name, int defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return ints.contains (name) ? ints[name] : defaultValue;
}

double VariablesStore::getDouble (const juce::String& name, double defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return doubles.contains (name) ? doubles[name] : defaultValue;
}

juce::String VariablesStore::getString (const juce::String& name, const juce::String& defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return strings.contains (name) ? strings[name] : defaultValue;
}

juce::Colour VariablesStore::getColour (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    return juce::Colour (colours.contains (name) ? colours[name] : 0xFF000000u);
}

// Each setter writes only its own map, so setString of a number leaves getInt unchanged.
void VariablesStore::setString (const juce::String& name, const juce::String& value)
{
    const juce::ScopedLock sl (lock);
    strings.set (name, value);
}

void VariablesStore::setInt (const juce::String& name, int value)
{
    const juce::ScopedLock sl (lock);
    ints.set (name, value);
}

void VariablesStore::setDouble (const juce::String& name, double value)
{
    const juce::ScopedLock sl (lock);
    doubles.set (name, value);
}
