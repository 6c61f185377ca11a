/*
 * Builds and paints one tag label. The colour is looked up once in the constructor, and mouse
 * clicks and keyboard focus are switched off so that clicks reach the tile. paintButton ignores
 * the button states and draws the text at a 7-px indent after the colour strip.
 */
#include "ui/PatchTagLabel.h"

#include "generation/GeneratorModel.h"
#include "ui/PluginLookAndFeel.h"

PatchTagLabel::PatchTagLabel (PluginModel&, GeneratorModel& generator, const juce::String& tagText)
    : juce::TextButton (tagText),
      tagColour (generator.getTagColour (tagText)),
      tag (tagText)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

int PatchTagLabel::getPreferredWidth() const
{
    // The 14 covers the 7-px left indent and an equal space on the right.
    return (int)(PluginLookAndFeel::getUiFont (fontHeight).getStringWidthFloat (tag) + 14.0f);
}

void PatchTagLabel::paintButton (juce::Graphics& g, bool, bool)
{
    g.setFont (PluginLookAndFeel::getUiFont (fontHeight));
    g.setColour (textColour);
    g.drawText (tag, juce::Rectangle<int> (7, 0, juce::jmax (0, getWidth() - 7), getHeight()), juce::Justification::centredLeft,
                true);
    g.setColour (tagColour);
    g.fillRect (0, 0, 3, getHeight());
}
