#pragma once

#include <juce_core/juce_core.h>

/** Receives a text edited elsewhere (the pattern page editor, the input-transformer dialog). */
class CallBackReceiver
{
public:
    virtual ~CallBackReceiver() = default;
    virtual void receiveValue (const juce::String& text) = 0;
    virtual void valueChanged (const juce::String& text) { juce::ignoreUnused (text); }
};
