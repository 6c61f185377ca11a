#pragma once

#include "subprojects/SubProjectParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A label that resets its parameter's shown page to the default when pressed. */
class ResetClickLabel : public juce::Label
{
public:
    explicit ResetClickLabel (SubProjectParameter& parameter);
    void mouseDown (const juce::MouseEvent&) override;

private:
    SubProjectParameter& parameter;
};

/** The widget of a sub-project parameter by its kind and style: a linear-bar slider for numbers,
    a combo box (separators for dash-only options; "comboboxWithArrows" between two stepping
    arrows), a two-state button, or the state button of
    an engine; null for parameters without a widget (style "hidden"). */
std::unique_ptr<SubProjectParameterView> makeSubProjectParameterView (SubProjectParameter& parameter);

/** The background of a sub-project editor: the window colour, under the product's own picture when
    one is embedded. */
void paintSubProjectBackground (juce::Graphics& g, juce::Component& editor);
