#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class GeneratorModel;

/**
    One tag of the tag search panel. A click selects the tag (the patches must carry it) or, when
    selected, deselects it. A tag that no patch under the current filter carries is dimmed and
    ignores clicks; a selected tag can always be deselected.
*/
class TagLabel : public juce::TextButton
{
public:
    static constexpr float fontHeight = 14.0f;

    TagLabel (PluginModel& pluginModel, const juce::String& tag, juce::Colour tagColour, juce::Colour selectedTextColour);
    ~TagLabel() override;

    const juce::String& getTag() const noexcept { return tag; }
    bool isSelected() const noexcept { return selected; }
    bool isAvailable() const noexcept { return available; }

    void setSelected (bool shouldBeSelected);
    void setAvailable (bool shouldBeAvailable);
    /** Takes both flags from the generator model. */
    void updateFromModel();

    /** The font the tags are drawn in. */
    static juce::Font getTagFont();
    /** The width a label needs for the tag: its text width in the tag font plus 14. */
    static int getIdealWidth (const juce::String& tag);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    void toggle();

    GeneratorModel& generatorModel;
    const juce::String tag;
    const juce::Colour tagColour;
    const juce::Colour selectedTextColour;
    const juce::Colour backgroundColour;
    bool selected = false;
    bool available = true;

    JUCE_DECLARE_NON_COPYABLE (TagLabel)
};
