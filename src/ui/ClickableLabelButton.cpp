/*
 * Draws a text button as a link: only its text, centred in the font a plain label gets from the
 * look-and-feel, with no background, underlined when asked.
 */
#include "ui/ClickableLabelButton.h"

ClickableLabelButton::ClickableLabelButton (const juce::String& linkText)
    : juce::TextButton (linkText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ClickableLabelButton::setUnderlined (bool shouldBeUnderlined)
{
    // Repaints only when the setting really changes, so repeated calls with the same value cost
    // nothing.
    if (underlined == shouldBeUnderlined)
        return;
    underlined = shouldBeUnderlined;
    repaint();
}

void ClickableLabelButton::paintButton (juce::Graphics& g, bool, bool)
{
    auto& lookAndFeel = getLookAndFeel();
    auto font = lookAndFeel.getLabelFont (plainLabel);
    font.setUnderline (underlined);

    // No background: the link is only its text.
    g.setFont (font);
    g.setColour (lookAndFeel.findColour (juce::Label::textColourId));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}
