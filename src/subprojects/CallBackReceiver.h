#pragma once

#include <juce_core/juce_core.h>

/** Receives the result of an editing screen (the pattern page editor, the input-transformer
    dialog): the value first, then a note of how it ended. */
class CallBackReceiver
{
public:
    virtual ~CallBackReceiver() = default;

    virtual void receiveValue (const juce::String& value) = 0;
    virtual void valueChanged (const juce::String& how) { juce::ignoreUnused (how); }
};
