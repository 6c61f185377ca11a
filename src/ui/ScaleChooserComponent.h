#pragma once

#include "harmony/ScaleModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Two lists bound to a scale model: the root note and (unless the mode is rootOnly) the scale.
    A choice in a list sets the model; a change of the model made elsewhere selects the model's
    values in the lists without sending them back.
*/
class ScaleChooserComponent : public juce::Component, private juce::ActionListener
{
public:
    /** Mode 1 shows the root list only; any other mode shows both lists. */
    static constexpr int rootOnly = 1;

    /** The model must outlive the chooser. */
    ScaleChooserComponent (ScaleModel& model, int mode);
    ~ScaleChooserComponent() override;

    /** Selects the model's root and scale in the lists, without change notification. */
    void updateFromModel();

    void resized() override;

    juce::ComboBox& getRootList() noexcept { return rootList; }
    juce::ComboBox& getScaleList() noexcept { return scaleList; }

private:
    void actionListenerCallback (const juce::String& message) override;

    ScaleModel& scaleModel;
    const int mode;
    juce::ComboBox rootList;
    juce::ComboBox scaleList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleChooserComponent)
};
