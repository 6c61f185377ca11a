#pragma once

#include <juce_core/juce_core.h>

/** A stored path with "\", "/", "<", ">" and "&" replaced by the tokens "__BACKSLASH__",
    "__SLASH__", "__LT__", "__GT__" and "__AND__". */
juce::String escapeFileName (const juce::String& text);

/** The tokens of escapeFileName turned back into their characters, in the same order. */
juce::String unescapeFileName (const juce::String& text);
