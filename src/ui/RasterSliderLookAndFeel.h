#pragma once

#include "ui/PluginLookAndFeel.h"

/**
    Draws bar sliders as a row of cells, one per integer value of the range, with the value's
    cell filled and the middle cell marked; other slider styles look as with PluginLookAndFeel.

    A component that wants it holds its own instance, sets it on one slider and resets the
    slider's look-and-feel before the instance goes.
*/
class RasterSliderLookAndFeel : public PluginLookAndFeel
{
public:
    RasterSliderLookAndFeel();

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** The cell of the slider's value: 0 for its minimum, one more for each step up. */
    static int valueCell (const juce::Slider&);
};
