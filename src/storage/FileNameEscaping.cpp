/*
 * Maps the five characters backslash, slash, <, > and & to word tokens and back by plain string
 * replacement, one table entry after another; no token contains any of the five characters, so
 * escaping never rewrites its own output.
 */
#include "storage/FileNameEscaping.h"

#include <array>
#include <utility>

namespace
{
const std::array<std::pair<const char*, const char*>, 5> escapeTokens{
    { { "\\", "__BACKSLASH__" }, { "/", "__SLASH__" }, { "<", "__LT__" }, { ">", "__GT__" }, { "&", "__AND__" } }
};
} // namespace

juce::String escapeFileName (const juce::String& text)
{
    auto result = text;
    for (const auto& [character, token] : escapeTokens)
        result = result.replace (character, token);
    return result;
}

juce::String unescapeFileName (const juce::String& text)
{
    auto result = text;
    for (const auto& [character, token] : escapeTokens)
        result = result.replace (token, character);
    return result;
}
