#pragma once

#include <juce_core/juce_core.h>

/** Parses one of the system's own small XML files (settings, theme choice) strictly: only an
    optional leading XML declaration, then elements, attributes and text. Documents with
    processing instructions, comments, CDATA or a DOCTYPE (which the framework's parser can
    loop on or expand without bound), parse errors, a truncated end or more than maxBytes are
    refused with null. */
std::unique_ptr<juce::XmlElement> parseStrictXml (const juce::String& text);
std::unique_ptr<juce::XmlElement> parseStrictXmlFile (const juce::File& file, juce::int64 maxBytes = 1 << 20);
