#include "ui/InstallErrorNotice.h"

namespace
{
constexpr int noticePadding = 20;
constexpr int noticeButtonHeight = 32;
constexpr float noticeFontHeight = 14.0f;

/** The text's lines, each wrapped to the width at its blanks, the first baseline at the top. */
juce::GlyphArrangement arrangeNoticeText (const juce::String& text, float width)
{
    juce::GlyphArrangement arrangement;
    arrangement.addJustifiedText (juce::Font (noticeFontHeight), text, 0.0f, noticeFontHeight, width,
                                  juce::Justification::horizontallyCentred);
    return arrangement;
}
} // namespace

InstallErrorNotice::InstallErrorNotice (const juce::String& noticeText)
    : CardOverlay (0)
{
    card.paintFace = [this] (juce::Graphics& g) { paintText (g); };
    okButton.onClick = [this] { close (0); };
    card.addAndMakeVisible (okButton);
    setText (noticeText);
}

void InstallErrorNotice::setText (const juce::String& newText)
{
    text = newText;
    // As tall as the text needs, with the button below it.
    const auto textWidth = static_cast<float> (cardWidth - 2 * noticePadding);
    const auto textHeight = juce::roundToInt (arrangeNoticeText (text, textWidth).getBoundingBox (0, -1, true).getHeight());
    const auto height = noticePadding + textHeight + noticePadding + noticeButtonHeight + noticePadding / 2;
    card.setSize (cardWidth, juce::jmax (minimumCardHeight, height));
    okButton.setBounds (cardWidth / 2 - 40, card.getHeight() - noticePadding / 2 - noticeButtonHeight, 80, noticeButtonHeight);
    resized();
    card.repaint();
}

void InstallErrorNotice::paintText (juce::Graphics& g) const
{
    // The lines as the text gives them, each wrapped to the card when it is longer.
    g.setColour (juce::Colours::white);
    auto arrangement = arrangeNoticeText (text, static_cast<float> (card.getWidth() - 2 * noticePadding));
    const auto top = arrangement.getBoundingBox (0, -1, true).getY();
    arrangement.moveRangeOfGlyphs (0, -1, static_cast<float> (noticePadding), static_cast<float> (noticePadding) - top);
    arrangement.draw (g);
}

void InstallErrorNotice::closed (int)
{
    if (onClose)
        onClose();
}
