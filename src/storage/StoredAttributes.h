#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** A double attribute of a stored element when present and a finite number; texts such as
    "nan" or "inf" read as absent, so stored data never puts them into a model. */
std::optional<double> finiteDoubleAttribute (const juce::XmlElement& element, const juce::StringRef name);

/** Writes the shortest decimal text that reads back as exactly the same double, independent of
    the locale (the framework's own form keeps only 15 digits). */
void setExactDoubleAttribute (juce::XmlElement& element, const juce::Identifier& name, double value);
