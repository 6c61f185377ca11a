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
    /** The height of the text's font (11 unless set). */
    void setTextHeight (float height);
    float getTextHeight() const noexcept { return textHeight; }
    bool hasPointer() const noexcept { return pointer; }

    void paint (juce::Graphics&) override;

    /** Width of the pointer triangle, taken from the right of the body. */
    static constexpr int pointerWidth = 5;

private:
    juce::String text;
    const bool pointer;
    float textHeight = 11.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelComponent)
};
