#pragma once

#include "ui/GeneratorViewWrapperComponent.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

/** True when the picture (of a window, the editor at editorArea in it) shows the choose page under
    the boarding window's shade, at places that neither the page's controls nor the card cover:
    the first-start instructions over the page a fresh instance opens. */
inline bool showsFirstStartInstructionsOverTheChoosePage (const juce::Image& picture, juce::Rectangle<int> editorArea)
{
    const auto background = GeneratorViewWrapperComponent::getBackground (0);
    if (picture.isNull() || background.isNull())
        return false;
    for (const auto p : { juce::Point<int> (880, 495), juce::Point<int> (860, 400), juce::Point<int> (60, 470) })
    {
        const auto shown = picture.getPixelAt (editorArea.getX() + p.x, editorArea.getY() + p.y);
        const auto expected = background.getPixelAt (p.x, p.y).overlaidWith (juce::Colours::black.withAlpha (0.35f));
        if (std::abs (shown.getRed() - expected.getRed()) > 3 || std::abs (shown.getGreen() - expected.getGreen()) > 3
            || std::abs (shown.getBlue() - expected.getBlue()) > 3)
            return false;
    }
    return true;
}
