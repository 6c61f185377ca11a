#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button drawn as a link: only its text, in the look-and-feel's label font and colour,
    optionally underlined, with the pointing-hand cursor. Clicks work as for any text button. */
class ClickableLabelButton : public juce::TextButton
{
public:
    explicit ClickableLabelButton (const juce::String& linkText = {});

    void setUnderlined (bool shouldBeUnderlined);
    bool isUnderlined() const noexcept { return underlined; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool underlined = false;
    juce::Label plainLabel; // asks the look-and-feel for the font of a plain label; never shown

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableLabelButton)
};
