/*
 * Replaces the DEFINE names in a library line by their values, working on the UTF-8 bytes. define
 * keeps the definitions in first-definition order and indexes them three ways: by the bytes names
 * start with, by a name's first two bytes, and separately for one-byte names. apply first makes a
 * cheap check for any name-start byte. applyTo then repeatedly asks firstOccurringFrom for the
 * next definition, from the last one applied on, whose name is in the current text, and replaces
 * that name everywhere.
 */
#include "generation/PatchLibraryDefinitions.h"

#include <cstring>
#include <vector>

// The search resumes just past the inserted value, so a value holding `from` is not rescanned:
// "aX" with from "a" and to "aa" becomes "aaX", the next search starting at 2.
bool replaceAllBytes (std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return false;
    auto at = text.find (from);
    if (at == std::string::npos)
        return false;
    for (; at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return true;
}

namespace
{
juce::String fromBytes (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
}
} // namespace

void PatchLibraryDefinitions::define (const juce::String& name, const juce::String& value)
{
    const auto key = name.toStdString();
    for (auto& definition : definitions)
        if (definition.first == key)
        {
            // Redefining keeps the name's place in the order and its indexes; only the value
            // changes.
            definition.second = value.toStdString();
            return;
        }
    definitions.emplace_back (key, value.toStdString());
    // An empty name is stored and listed by entries, but it is in no index, so it is never found
    // or replaced.
    if (key.empty())
        return;
    if (nameStartBytes.find (key.front()) == std::string::npos)
        nameStartBytes.push_back (key.front());
    if (key.size() == 1)
        oneByteNames.push_back (definitions.size() - 1);
    else
        namesByOpening[openingOf (key[0], key[1])].push_back (definitions.size() - 1);
}

bool PatchLibraryDefinitions::mayHoldName (const char* line) const
{
    // strcspn gives the offset of the first name-start byte, or the length when there is none,
    // where the byte is the terminating zero. With no definitions the set is empty and every line
    // is returned unchanged.
    return line[std::strcspn (line, nameStartBytes.c_str())] != 0;
}

// first only ever decreases, so at each position only definitions earlier than the best found so
// far are tried.
size_t PatchLibraryDefinitions::firstOccurringFrom (const std::string& line, size_t from) const
{
    // A name can only start where a byte starts some name, and only a name that opens with the
    // two bytes there (or is that one byte) can start there.
    auto first = definitions.size();
    const auto* text = line.c_str();
    for (auto at = std::strcspn (text, nameStartBytes.c_str()); at < line.size();
         at += 1 + std::strcspn (text + at + 1, nameStartBytes.c_str()))
    {
        for (const auto index : oneByteNames)
            if (index >= from && index < first && definitions[index].first.front() == line[at])
                first = index;
        // A start byte in the last position can only begin a one-byte name.
        if (at + 1 == line.size())
            continue;
        const auto bucket = namesByOpening.find (openingOf (line[at], line[at + 1]));
        if (bucket == namesByOpening.end())
            continue;
        for (const auto index : bucket->second) // in definition order
        {
            // Buckets are in definition order, so no later entry can beat the current best.
            if (index >= first)
                break;
            const auto& name = definitions[index].first;
            // The length check keeps memcmp inside the line.
            if (index >= from && name.size() <= line.size() - at && std::memcmp (line.data() + at, name.data(), name.size()) == 0)
            {
                first = index;
                break;
            }
        }
    }
    return first;
}

void PatchLibraryDefinitions::applyTo (std::string& line) const
{
    // In definition order; the names that do not occur in the line as it is by then are passed
    // over, as replacing them would change nothing.
    for (auto index = firstOccurringFrom (line, 0); index < definitions.size(); index = firstOccurringFrom (line, index + 1))
        replaceAllBytes (line, definitions[index].first, definitions[index].second);
}

juce::String PatchLibraryDefinitions::apply (const juce::String& line) const
{
    if (! mayHoldName (line.toRawUTF8()))
        return line;
    auto bytes = line.toStdString();
    applyTo (bytes);
    return fromBytes (bytes);
}

std::vector<std::pair<juce::String, juce::String>> PatchLibraryDefinitions::entries() const
{
    std::vector<std::pair<juce::String, juce::String>> result;
    for (const auto& [name, value] : definitions)
        result.emplace_back (fromBytes (name), fromBytes (value));
    return result;
}
