#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A drop-down list between two arrow buttons that step its selection to the previous or the
    next item. The owner fills the list, sets its change callback and reads the selection through
    getList(). An arrow at either end of the list changes nothing.
*/
class ComboBoxWithArrows : public juce::Component
{
public:
    ComboBoxWithArrows();
    ~ComboBoxWithArrows() override;

    juce::ComboBox& getList() noexcept { return *list; }

    /** Selects the item delta places from the selected one (asynchronous change notification).
        Without a selection the item whose text equals the list's text (trailing blanks removed)
        is the starting point; nothing happens when there is none or the target is outside. */
    void step (int delta);

    juce::DrawableButton& getLeftArrow() noexcept { return arrowLeft; }
    juce::DrawableButton& getRightArrow() noexcept { return arrowRight; }

    void resized() override;

private:
    juce::DrawableButton arrowLeft{ "arrowLeft", juce::DrawableButton::ImageFitted };
    juce::DrawableButton arrowRight{ "arrowRight", juce::DrawableButton::ImageFitted };
    std::unique_ptr<juce::ComboBox> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxWithArrows)
};
