#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GeneratorModel;
class PluginModel;

/** One tag of a patch tile: the tag text after a 3-pixel strip in the tag's colour. Takes no
    mouse clicks (they belong to the tile). */
class PatchTagLabel : public juce::TextButton
{
public:
    static constexpr float fontHeight = 14.0f;

    /** The tag colour is the generator model's colour for the tag (aquamarine when it has none). */
    PatchTagLabel (PluginModel& pluginModel, GeneratorModel& generatorModel, const juce::String& tag);

    /** The width the tile gives this label: the text at the label's font, plus 14. */
    int getPreferredWidth() const;

    const juce::String& getTag() const noexcept { return tag; }
    juce::Colour getTagColour() const noexcept { return tagColour; }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Colour tagColour;
    juce::Colour textColour{ juce::Colours::white };
    juce::String tag;

    JUCE_DECLARE_NON_COPYABLE (PatchTagLabel)
};
