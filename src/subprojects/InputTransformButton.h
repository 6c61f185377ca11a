#pragma once

#include "subprojects/CallBackReceiver.h"
#include "subprojects/SubProjectParameter.h"

class SubProjectLyrandel;

/**
    "CFX" of a chord-transform row and "Page CFX" of the page: chooses an input-transformer chain
    in the host's dialog and stores it in its data parameter. Its state is always "clickable";
    its colour tells whether a chain is set.
*/
class InputTransformButton : public SubProjectStateComponent, public CallBackReceiver
{
public:
    static constexpr juce::uint32 setColour = 0xff43506d;
    static constexpr juce::uint32 emptyColour = 0xff4e4e4e;

    InputTransformButton (SubProjectLyrandel& engine, SubProjectParameterString& dataParameter, const juce::String& name,
                          const juce::String& label, int width, int height, int x, int y);

    void refresh (int page) override;
    void clicked() override;
    void updateLook() override;

    void receiveValue (const juce::String& text) override;
    void valueChanged (const juce::String& text) override;

private:
    SubProjectParameterString& dataParameter;
    SubProjectLyrandel& engine;
    JUCE_DECLARE_WEAK_REFERENCEABLE (InputTransformButton)
};
