/*
 * A tag-value toggle whose lit state mirrors the data model: a click toggles the tag in the model,
 * then refresh reads the selection back.
 */
#include "ui/sequencer/ToggleButtonPropertyComponent.h"

#include "storage/TagBrowserDataModel.h"

ToggleButtonPropertyComponent::ToggleButtonPropertyComponent (const TagPair& tagPair, TagBrowserDataModel& dataModel)
    : juce::PropertyComponent (" ", 25),
      pair (tagPair),
      valueText (tagPair.value),
      model (dataModel)
{
    // The button never flips itself; only refresh sets its state.
    button.setClickingTogglesState (false);
    button.onClick = [this]
    {
        model.toggleTag (pair);
        refresh();
    };
    addAndMakeVisible (button);
    refresh();
}

void ToggleButtonPropertyComponent::refresh()
{
    button.setToggleState (model.isTagSelected (pair), juce::dontSendNotification);
    button.setButtonText (valueText);
}
