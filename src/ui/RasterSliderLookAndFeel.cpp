/*
 * Paints a bar slider as a row of equal cells, one for each integer from the slider's minimum to
 * its maximum. The middle mark is drawn first, then the value's cell in the track colour, then the
 * outline and dividers on top so that no fill covers them. Any other slider style is handed to
 * PluginLookAndFeel.
 */
#include "ui/RasterSliderLookAndFeel.h"

RasterSliderLookAndFeel::RasterSliderLookAndFeel()
{
    // The cells draw their own frame.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x004E4E4E));
}

int RasterSliderLookAndFeel::valueCell (const juce::Slider& slider)
{
    const int minimum = (int)slider.getMinimum();
    // An inverted or empty range still gives one cell. Example: a range of -3 to 3 gives 7 cells,
    // and a value of 0 lands in cell 3.
    const int cells = juce::jmax (1, (int)slider.getMaximum() - minimum + 1);
    // Counted from the minimum: a range that starts elsewhere than 0 still fills its own cells.
    return juce::jlimit (0, cells - 1, (int)slider.getValue() - minimum);
}

void RasterSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                                juce::Slider& slider)
{
    if (! slider.isBar())
    {
        PluginLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const int cells = juce::jmax (1, (int)slider.getMaximum() - (int)slider.getMinimum() + 1);
    // The width is kept as a float so the cells share the pixels evenly, for example 70 pixels
    // over 7 cells is 10 each.
    const float cellWidth = (float)width / (float)cells;
    const auto outline = slider.findColour (juce::ComboBox::outlineColourId);

    // The mark of the middle, in the lower half.
    g.setColour (outline.withAlpha (0.3f));
    // `height - height / 2` puts an odd remainder pixel on top, so for a height of 21 the mark
    // starts at 11 and is 10 high.
    g.fillRect (juce::Rectangle<float> ((float)width / 2.0f - cellWidth / 2.0f + 1.0f, (float)(height - height / 2), cellWidth,
                                        (float)(height / 2)));

    const int cell = valueCell (slider);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    // The one-pixel shift keeps the cell in line with the frame, whose left edge is at x = 1.
    g.fillRect (juce::Rectangle<float> ((float)cell * cellWidth + 1.0f, (float)y, cellWidth, (float)(height - 1)));

    g.setColour (outline);
    // The top edge is drawn only above the value's cell.
    g.fillRect ((int)((float)cell * cellWidth + 1.0f), y, (int)cellWidth + 1, 1);
    g.fillRect (1, height, width, 1);
    g.fillRect (1, 1, 1, height);
    g.fillRect (width + 1, 1, 1, height);
    // This draws cells - 1 inner dividers, one at each cell boundary.
    for (int i = 1; i < cells; ++i)
        g.fillRect ((int)((float)i * cellWidth + 1.0f), 1, 1, height);
}
