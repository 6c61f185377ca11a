/*
 * Paints a caption as a rounded dark body with centred text and, when asked, a small triangle on
 * its right; each setter stores its value and repaints only when it changed.
 */
#include "ui/LabelComponent.h"

namespace
{
const juce::Colour bodyColour (0xFF1D1D1D);
const juce::Colour textColour (0xFFA5A5A5);
} // namespace

LabelComponent::LabelComponent (const juce::String& initialText, bool withPointer)
    : text (initialText),
      pointer (withPointer)
{
}

void LabelComponent::setText (const juce::String& newText)
{
    // An unchanged text skips the repaint, and a hidden label only stores the new text.
    if (text == newText)
        return;
    text = newText;
    if (isVisible())
        repaint();
}

void LabelComponent::setTextHeight (float height)
{
    if (height == textHeight)
        return;
    textHeight = height;
    repaint();
}

void LabelComponent::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    // With the pointer, the body gives up pointerWidth pixels on the right, and jmin keeps that
    // width at 0 or more. For example, a width of 40 gives a body 35 wide, while a width of 3
    // gives an empty body, so only the triangle is drawn.
    const auto body = juce::Rectangle<int> (0, 0, pointer ? width - juce::jmin (width, pointerWidth) : width, height);

    if (! body.isEmpty())
    {
        g.setColour (bodyColour);
        g.fillRoundedRectangle (body.toFloat(), 3.5f);
        g.setColour (textColour);
        g.setFont (juce::Font (textHeight));
        g.drawText (text, body, juce::Justification::centred, true);
    }

    if (pointer)
    {
        // The triangle is 5 tall and centred vertically, with its tip at the right edge halfway
        // down; for a height of 20, top is 7.5 and the tip lies at y 10.
        const float left = (float)(width - pointerWidth);
        const float top = (float)(height - pointerWidth) / 2.0f;
        juce::Path triangle;
        triangle.addTriangle (left, top, (float)width, top + 2.5f, left, top + 5.0f);
        g.setColour (bodyColour);
        g.fillPath (triangle);
    }
}
