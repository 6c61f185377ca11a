#include "storage/StoredAttributes.h"

#include "base/TextUtilities.h"
#include "patterns/PatternText.h"
#include "storage/StrictXml.h"

#include <charconv>
#include <cmath>

std::optional<double> finiteDoubleAttribute (const juce::XmlElement& element, const juce::StringRef name)
{
    if (! element.hasAttribute (name))
        return {};
    return parseFiniteDouble (element.getStringAttribute (name));
}

int intAttribute (const juce::XmlElement& element, const juce::StringRef name, int defaultValue)
{
    if (! element.hasAttribute (name))
        return defaultValue;
    return parseLenientInt (element.getStringAttribute (name));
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
    // The same guarded reader as for the system's own files: the shape check bounds the text
    // before the framework's recursive parser sees it, and that parser's errors refuse it.
    return parseStrictXml (withValidUtf8 (text));
}

std::unique_ptr<juce::XmlElement> parseStoredXmlFile (const juce::File& file)
{
    // Made a text by the same rule as any other outside text: bytes that are no UTF-8 are cut down
    // to their ASCII characters, not taken as another encoding.
    const auto bytes = readXmlFileBytes (file, XmlBounds::maxBytes);
    if (! bytes)
        return {};
    return parseStoredXml (textFromUtf8Bytes (bytes->getData(), bytes->getSize()));
}
