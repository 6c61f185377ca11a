/*
 * A clickable tag that toggles its selection in the generator model. It caches selected and
 * available, reads both from the model at construction and in updateFromModel, and repaints only
 * when one of them changes. A click goes to the model instead of flipping the cache, so the shown
 * state changes once updateFromModel runs. paintButton has three looks: selected in the tag
 * colour, available in the panel colour with a tag-coloured left stripe, and unavailable dimmed.
 */
#include "ui/TagLabel.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "ui/PluginLookAndFeel.h"

TagLabel::TagLabel (PluginModel& model, const juce::String& tagText, juce::Colour colour, juce::Colour textColour)
    : generatorModel (model.getGeneratorModel()),
      tag (tagText),
      tagColour (colour),
      selectedTextColour (textColour),
      backgroundColour (model.getColourVariable ("cModificatorPanelTag"))
{
    setName ("tag " + tag);
    setTitle (tag);
    selected = generatorModel.isTagSelected (tag);
    available = generatorModel.isTagAvailable (tag);
    setMouseCursor (available ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    onClick = [this] { toggle(); };
}

TagLabel::~TagLabel() = default;

void TagLabel::toggle()
{
    // Dimmed tags lead to no patch: they ignore clicks.
    if (! selected && ! available)
        return;
    // The model is asked again rather than using the cached flag, so a stale cache cannot toggle
    // in the wrong direction.
    generatorModel.toggleSelectedTag (tag, ! generatorModel.isTagSelected (tag));
}

void TagLabel::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void TagLabel::setAvailable (bool shouldBeAvailable)
{
    setMouseCursor (shouldBeAvailable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (available == shouldBeAvailable)
        return;
    available = shouldBeAvailable;
    repaint();
}

void TagLabel::updateFromModel()
{
    setSelected (generatorModel.isTagSelected (tag));
    setAvailable (generatorModel.isTagAvailable (tag));
}

juce::Font TagLabel::getTagFont()
{
    // Measured before the panel is in a window: the face is the one it is drawn in there.
    return PluginLookAndFeel::getUiFont (fontHeight);
}

int TagLabel::getIdealWidth (const juce::String& tag)
{
    // Adds 14 px of padding to the text width; for example, text 40.6 px wide gives (int) 54.6 =
    // 54.
    return (int)(getTagFont().getStringWidthFloat (tag) + 14.0f);
}

void TagLabel::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto bounds = getLocalBounds();
    const bool clickable = selected || available;

    // Unavailable tags use the panel colour at 30 % alpha with text at 15 %; hovering brightens
    // only tags that can be clicked.
    auto background = selected ? tagColour : backgroundColour.withAlpha (available ? 1.0f : 0.3f);
    if (isMouseOver && clickable)
        background = background.brighter (0.12f);
    g.setColour (background);
    g.fillRect (bounds);

    g.setFont (getTagFont());
    g.setColour (selected ? selectedTextColour : juce::Colours::white.withAlpha (available ? 1.0f : 0.15f));
    g.drawText (tag, bounds, juce::Justification::centred, true);

    if (! selected && available)
    {
        // The left stripe marks tags that are available but not selected.
        g.setColour (tagColour);
        g.fillRect (0, 0, 2, getHeight());
    }
}
