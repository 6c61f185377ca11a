#pragma once

#include "base/TextUtilities.h"

#include <juce_core/juce_core.h>

/** Helpers of the pattern text and the step tokens. */

/** The leading integer of a text: an optional minus sign and the digits after it, limited to the
    range of int; 0 when there are no digits. */
int leadingInteger (const juce::String& text);

/** The pieces between the separators, empty pieces kept ("a,,b," gives four); "" gives one empty piece. */
juce::StringArray splitKeepingEmpty (const juce::String& text, juce::juce_wchar separator);

/** The step tokens of a pattern text body (header already removed): the pieces between "|", empty
    ones kept, none for an empty text. At most maxPieces are returned; totalPieces receives the
    number of pieces the text holds. */
juce::StringArray splitStepTokens (const juce::String& body, int maxPieces, int& totalPieces);
