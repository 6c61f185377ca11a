#include "storage/StrictXml.h"

std::unique_ptr<juce::XmlElement> parseStrictXml (const juce::String& text)
{
    auto body = text.trimStart();
    if (body.startsWith ("<?xml"))
    {
        const auto end = body.indexOf ("?>");
        if (end < 0)
            return nullptr;
        body = body.substring (end + 2);
    }

    if (body.contains ("<?") || body.contains ("<!") || ! body.trimEnd().endsWithChar ('>'))
        return nullptr;

    juce::XmlDocument document (body);
    auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;
    return xml;
}

std::unique_ptr<juce::XmlElement> parseStrictXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;
    return parseStrictXml (file.loadFileAsString());
}
