#include "generation/PatchLibraryDefinitions.h"

namespace
{
void replaceAll (std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
}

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
            definition.second = value.toStdString();
            return;
        }
    definitions.emplace_back (key, value.toStdString());
}

juce::String PatchLibraryDefinitions::apply (const juce::String& line) const
{
    if (definitions.empty())
        return line;
    auto bytes = line.toStdString();
    for (const auto& [name, value] : definitions)
        replaceAll (bytes, name, value);
    return fromBytes (bytes);
}

std::vector<std::pair<juce::String, juce::String>> PatchLibraryDefinitions::entries() const
{
    std::vector<std::pair<juce::String, juce::String>> result;
    for (const auto& [name, value] : definitions)
        result.emplace_back (fromBytes (name), fromBytes (value));
    return result;
}

juce::String replaceAllOccurrences (const juce::String& text, const juce::String& from, const juce::String& to)
{
    auto bytes = text.toStdString();
    replaceAll (bytes, from.toStdString(), to.toStdString());
    return fromBytes (bytes);
}
