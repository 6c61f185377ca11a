#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A dark rounded caption with light small text; with the pointer flag a small triangle on its
    right edge points out of it at what it names. */
class LabelComponent : public juce::Component
{
public:
    LabelComponent (const juce::String& text, bool withPointer);

    /** Stores the text; repaints when shown. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    bool hasPointer() const noexcept { return pointer; }

    void paint (juce::Graphics&) override;

    /** Width of the pointer triangle, taken from the right of the body. */
    static constexpr int pointerWidth = 5;

private:
    juce::String text;
    const bool pointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelComponent)
};
