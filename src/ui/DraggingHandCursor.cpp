#include "ui/DraggingHandCursor.h"

DraggingHandCursor::DraggingHandCursor()
    : cursor (drawImage(), getHotSpot().x, getHotSpot().y)
{
}

juce::Image DraggingHandCursor::drawImage()
{
    // The back of a hand holding on: the palm, four bent fingers along its top and the thumb on
    // its left, white with a dark outline, as cursors are drawn.
    juce::Path hand;
    hand.addRoundedRectangle (5.5f, 9.5f, 14.0f, 11.5f, 4.0f);
    for (int finger = 0; finger < 4; ++finger)
        hand.addRoundedRectangle (5.5f + 3.5f * (float)finger, 5.5f, 3.5f, 7.5f, 1.75f);
    hand.addRoundedRectangle (2.0f, 11.0f, 6.5f, 4.5f, 2.25f);

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    // The outline is the outer half of a wide stroke around every part; the fill covers the
    // inner half and the strokes where the parts overlap.
    g.setColour (juce::Colour (0xFF101010));
    g.strokePath (hand, juce::PathStrokeType (2.4f));
    g.setColour (juce::Colours::white);
    g.fillPath (hand);
    // The gaps between the fingers, each on a column of pixels of its own.
    g.setColour (juce::Colour (0xFF101010));
    for (int gap = 1; gap < 4; ++gap)
    {
        const auto x = std::floor (5.5f + 3.5f * (float)gap) + 0.5f;
        g.drawLine (x, 7.0f, x, 11.0f, 1.0f);
    }
    return image;
}
