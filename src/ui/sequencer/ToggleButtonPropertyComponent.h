#pragma once

#include "storage/TagPair.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TagBrowserDataModel;

/** One value of a tag name in the preset browser's tag panel: a toggle button showing the value;
    clicking it adds the tag to the browser's selection or removes it. */
class ToggleButtonPropertyComponent : public juce::PropertyComponent
{
public:
    ToggleButtonPropertyComponent (const TagPair& pair, TagBrowserDataModel& model);

    /** The button's state follows the selection, its text the value. */
    void refresh() override;

    juce::TextButton& getButton() noexcept { return button; }
    const TagPair& getTagPair() const noexcept { return pair; }

private:
    TagPair pair;
    juce::String valueText;
    TagBrowserDataModel& model;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE (ToggleButtonPropertyComponent)
};
