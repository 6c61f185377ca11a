#pragma once

#include "ui/sequencer/StepDragButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatternModel;
class PluginModel;
class StepData;

/** The "Oct" button of a step column: it acts on the press, left presses cycle the octave 0, 1, 2
    and right presses step it down 0, -1, -2 and back to 0. */
class OctButton : public juce::TextButton
{
public:
    OctButton();

    std::function<void (bool rightButton)> onPress;
    void mouseDown (const juce::MouseEvent& event) override;
};

/**
    One column of the step row: the step number with its activity light, note up and down, the
    step-type button, the extra-data button, the octave button and the velocity (and, in chord
    mode, strum) slider. Without a step its controls change nothing.
*/
class StepComponent : public juce::Component, public juce::ActionListener
{
public:
    StepComponent (StepData* step, PatternModel* pattern, PluginModel* model);
    ~StepComponent() override;

    /** Shows another step (null: none) and listens to it. */
    void setStep (StepData* newStep);
    StepData* getStep() const noexcept { return step; }

    /** Shows the step's state in the controls (no notifications). */
    void updateFromModel();
    void updateActivityLight();

    /** The octave a press gives: left presses 0 → 1 → 2 → 0 (−2 → −1), right presses 0 → −1 → −2 → 0. */
    static int octaveAfterPress (int octave, bool rightButton);
    /** The step type a click gives: empty → note → stop → empty (0 empty, 1 stop, 2 note). */
    static int stepTypeAfterClick (const StepData& step);

    // The controls' actions, as their clicks and drags run them.
    void noteUp();
    void noteDown();
    void clickStepType();
    void pressOctave (bool rightButton);
    void setVelocityFromSlider (double sliderValue);
    void setStrumFromSlider (double sliderValue);
    /** Opens the instance's extra-data editor on the step, below the column. */
    void openExtraDataEditor();

    MainButton& getStepTypeButton() noexcept { return stepTypeButton; }
    ExtraDataButton& getExtraDataButton() noexcept { return extraDataButton; }
    juce::Slider& getVelocitySlider() noexcept { return velocitySlider; }
    juce::Slider& getStrumSlider() noexcept { return strumSlider; }
    juce::Label& getNumberLabel() noexcept { return numberLabel; }

    void actionListenerCallback (const juce::String& message) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;

private:
    StepData* step = nullptr;
    PatternModel* pattern = nullptr;
    PluginModel* pluginModel = nullptr;
    int beatGrouping = 4;
    bool chordMode = false;

    juce::Label numberLabel;
    MainButton stepTypeButton;
    ExtraDataButton extraDataButton;
    juce::TextButton plusButton{ "+" }, minusButton{ "-" };
    OctButton octButton;
    juce::Slider velocitySlider, strumSlider;

    JUCE_DECLARE_NON_COPYABLE (StepComponent)
};
