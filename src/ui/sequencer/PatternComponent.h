#pragma once

#include "ui/LabelComponent.h"
#include "ui/RasterSliderLookAndFeel.h"
#include "ui/sequencer/StepSequencerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatternModel;
class PluginModel;

/**
    One row of a page view: the controls of one pattern (active, chord effects, start here, child
    link, note mode, step size, run mode, weight, octave, length, reset, copy, paste, load, save,
    MIDI import) and its step row.

    The row can be pointed at another pattern (setPattern) without being rebuilt.
*/
class PatternComponent : public juce::Component, public juce::ActionListener
{
public:
    PatternComponent (PatternModel* pattern, bool firstRow, PluginModel& model);
    ~PatternComponent() override;

    /** Stops listening to the old pattern, shows the new one and listens to it. */
    void setPattern (PatternModel* newPattern);
    PatternModel* getPattern() const noexcept { return pattern; }
    /** Shows the pattern's settings in the controls (no notifications). */
    void updateFromModel();

    static juce::Colour rowColourFor (int patternIndex);
    juce::Colour getRowColour() const noexcept { return rowColour; }

    // The controls' actions, as their clicks and drags run them.
    void toggleActive();
    void toggleStartHere();
    void toggleChildLink();
    void chooseMode (int id);
    void chooseStepSize (int ticks);
    void chooseRunMode (int repeat);
    void setWeightFromSlider (double value);
    void setOctaveFromSlider (double value);
    void resetPattern();
    void setLengthFromSlider (double value);
    /** The chain editor of the pattern's transformer ("CFX"). */
    void editTransformer();

    juce::ComboBox& getModeBox() noexcept { return modeBox; }
    juce::ComboBox& getStepSizeBox() noexcept { return stepSizeBox; }
    juce::Slider& getWeightSlider() noexcept { return weightSlider; }
    juce::Slider& getOctaveSlider() noexcept { return octaveSlider; }
    juce::Slider& getLengthSlider() noexcept { return lengthSlider; }
    juce::TextButton& getPasteButton() noexcept { return pasteButton; }
    StepSequencerComponent& getStepRow() noexcept { return stepRow; }

    void actionListenerCallback (const juce::String& message) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void sendGuarded (const juce::String& message);

    PatternModel* pattern = nullptr;
    PluginModel& pluginModel;
    juce::Colour rowColour;
    bool firstRow = false;

    juce::DrawableButton activeButton{ "activeButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton startHereButton{ "startHereButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::TextButton cfxButton{ "CFX" };
    juce::ImageButton linkButton{ "link" };
    juce::ComboBox modeBox, stepSizeBox;
    juce::ImageButton runModeButtons[3];
    juce::Slider weightSlider, octaveSlider, lengthSlider;
    RasterSliderLookAndFeel octaveLook;
    juce::TextButton resetButton{ "Reset" }, copyButton{ "Copy" }, pasteButton{ "Paste" }, loadButton{ "Load" },
        saveButton{ "Save" }, importButton{ "Import" };
    StepSequencerComponent stepRow;
    LabelComponent weightLabel{ "Weight", true }, octaveLabel{ "Octave", true }, modeLabel{ "Mode", false },
        stepSizeLabel{ "Step size", false }, runModeLabel{ "Run mode", false }, emptyLabel1{ {}, false },
        emptyLabel2{ {}, false };

    JUCE_DECLARE_NON_COPYABLE (PatternComponent)
};
