#pragma once

#include "ui/LabelComponent.h"
#include "ui/ModificatorPanelContent.h"
#include "ui/RasterSliderLookAndFeel.h"

/**
    One row of the side panel that shapes every generated part at once: the octave shift (−2 … 2),
    the swing amount (0.5 … 0.8) with its grid (eighths or sixteenths), and the speed factor.

    Every change runs the generator model's setter, which empties the host loop and marks every
    part out of date, so the parts in view are generated again. The swing is applied once per
    gesture, when the drag ends (its caption shows the value meanwhile); a change made without a
    drag (the mouse wheel, say) is applied at once. Octave and speed apply at each change.
*/
class SwingAndOctavePanel : public ModificatorPanelContent
{
public:
    static constexpr int rowHeight = 20;

    explicit SwingAndOctavePanel (PluginModel& pluginModel);
    ~SwingAndOctavePanel() override;

    void setContentWidth (int) override {}
    void updateFromModel (const juce::String& message) override;
    int getContentHeight() override { return rowHeight; }

    /** The speed factor of a speed box item id; 1.0 for no item. */
    static double speedForItemId (int id);
    /** The text the swing caption shows for a value: up to six significant digits. */
    static juce::String formatSwing (double value);

    juce::Slider& getOctaveSlider() noexcept { return octaveSlider; }
    juce::Slider& getSwingSlider() noexcept { return swingSlider; }
    juce::TextButton& getEighthsButton() noexcept { return eighthsButton; }
    juce::TextButton& getSixteenthsButton() noexcept { return sixteenthsButton; }
    juce::ComboBox& getSpeedBox() noexcept { return speedBox; }
    LabelComponent& getSwingCaption() noexcept { return swingCaption; }
    LabelComponent& getOctaveCaption() noexcept { return octaveCaption; }

    void resized() override;

private:
    void showSwing();
    void applySwing();
    void applyOctave();
    void applySpeed();

    RasterSliderLookAndFeel rasterLookAndFeel;
    juce::Slider octaveSlider;
    juce::Slider swingSlider;
    juce::TextButton sixteenthsButton{ "16" };
    juce::TextButton eighthsButton{ "8" };
    LabelComponent octaveCaption{ "Octave", true };
    LabelComponent swingCaption{ "Swing", true };
    juce::ComboBox speedBox;
    bool swingDragging = false;

    JUCE_DECLARE_NON_COPYABLE (SwingAndOctavePanel)
};
