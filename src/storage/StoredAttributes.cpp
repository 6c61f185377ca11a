#include "storage/StoredAttributes.h"

#include "patterns/PatternText.h"
#include "storage/StrictXml.h"

#include <charconv>
#include <cmath>

std::optional<double> finiteDoubleAttribute (const juce::XmlElement& element, const juce::StringRef name)
{
    if (! element.hasAttribute (name))
        return {};
    const auto value = element.getDoubleAttribute (name);
    if (! std::isfinite (value))
        return {};
    return value;
}

void setExactDoubleAttribute (juce::XmlElement& element, const juce::Identifier& name, double value)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    if (result.ec != std::errc() || ! std::isfinite (value))
    {
        element.setAttribute (name, value);
        return;
    }
    element.setAttribute (name, juce::String (buffer, static_cast<size_t> (result.ptr - buffer)));
}

std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text)
{
    if (text.isEmpty())
        return {};
    // Bounded before the framework's recursive parser sees it.
    const auto valid = withValidUtf8 (text);
    if (! isBoundedPlainXml (valid))
        return {};
    return juce::parseXML (valid);
}

std::unique_ptr<juce::XmlElement> parseStoredXmlFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > XmlBounds::maxBytes)
        return {};
    return parseStoredXml (file.loadFileAsString());
}
