#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <map>

/** Text as a reader sees it in a picture: the pixels that stand out from the background
    around it, their contrast and their extent. */
namespace TextInk
{
/** The relative luminance of a colour (sRGB, as the contrast guidelines for text define it). */
inline double luminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

/** The contrast ratio of two colours, 1 (none) to 21 (black on white). */
inline double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** The most common colour of the area: the background of the text in it. */
inline juce::Colour background (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    juce::uint32 best = 0;
    int most = -1;
    for (const auto& [argb, count] : counts)
        if (count > most)
        {
            most = count;
            best = argb;
        }
    return juce::Colour (best);
}

/** The highest contrast of a pixel of the area against its background: the text's own colour
    where its strokes are solid. */
inline double strongestContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto ground = background (image, area);
    double best = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, contrast (image.getPixelAt (x, y), ground));
    return best;
}

/** The bounds of the pixels of the area that stand out from its background (contrast above
    minContrast): the ink of the text in it; empty for none. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, double minContrast = 1.6)
{
    const auto ground = background (image, area);
    juce::Rectangle<int> ink;
    bool any = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (contrast (image.getPixelAt (x, y), ground) > minContrast)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                ink = any ? ink.getUnion (pixel) : pixel;
                any = true;
            }
    return ink;
}

/** The amount of ink in the area: the luminance differences from its background, summed. */
inline double amount (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    const double groundLuminance = luminance (ground);
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += std::abs (luminance (image.getPixelAt (x, y)) - groundLuminance);
    return sum;
}

/** Text is read at this size at the least: the em of the embedded face at 11 px, whose capitals
    and figures stand 0.714 em tall. */
constexpr double minimumCapitalHeight = 11.0 * 0.714;
} // namespace TextInk
