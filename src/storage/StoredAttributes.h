#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/** The element of an XML text from outside (a file, a buffer, pasted data), read by
    parseStrictXml; null when it does not parse or is not within the bounds of isBoundedPlainXml
    (nesting depth, element count, size). Malformed UTF-8 is cut down to its ASCII characters
    first: the framework's text functions read past the end of a truncated multi-byte sequence. */
std::unique_ptr<juce::XmlElement> parseStoredXml (const juce::String& text);
/** The same for a file's whole content; null when the file is missing, empty or larger than
    XmlBounds::maxBytes. */
std::unique_ptr<juce::XmlElement> parseStoredXmlFile (const juce::File& file);

/** A double attribute of a stored element when present and a finite number; texts such as
    "nan" or "inf" read as absent, so stored data never puts them into a model. */
std::optional<double> finiteDoubleAttribute (const juce::XmlElement& element, const juce::StringRef name);

/** An integer attribute of a stored element read by parseLenientInt (saturating, never
    overflowing), or defaultValue when the element has no such attribute. */
int intAttribute (const juce::XmlElement& element, const juce::StringRef name, int defaultValue = 0);

/** Writes the shortest decimal text that reads back as exactly the same double, independent of
    the locale (the framework's own form keeps only 15 digits). */
void setExactDoubleAttribute (juce::XmlElement& element, const juce::Identifier& name, double value);
