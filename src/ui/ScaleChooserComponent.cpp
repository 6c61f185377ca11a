/*
 * Two combo boxes pick the root note and the scale of a shared ScaleModel. Each item id is the
 * list index plus idOffset, because a combo box reports id 0 when nothing is selected. A choice is
 * written to the model from onChange. The model's action broadcast then calls updateFromModel,
 * which sets both selections without notification so the change does not loop back. In rootOnly
 * mode the scale list stays hidden and the root list fills the whole width.
 */
#include "ui/ScaleChooserComponent.h"

namespace
{
constexpr int idOffset = 1;
constexpr int rootListWidth = 60;
constexpr int gap = 5;
} // namespace

ScaleChooserComponent::ScaleChooserComponent (ScaleModel& model, int chooserMode)
    : scaleModel (model),
      mode (chooserMode)
{
    rootList.setJustificationType (juce::Justification::centred);
    const auto& names = noteNames();
    for (int i = 0; i < names.size(); ++i)
        rootList.addItem (names[i], i + idOffset);
    rootList.onChange = [this]
    {
        // Nothing selected is no root.
        if (const int id = rootList.getSelectedId(); id >= idOffset)
            scaleModel.setRootNote (id - idOffset);
    };
    addAndMakeVisible (rootList);

    scaleList.setJustificationType (juce::Justification::centred);
    const auto scaleNames = ScaleModel::getScaleNames();
    for (int i = 0; i < scaleNames.size(); ++i)
    {
        const auto& name = scaleNames[i];
        // The framework's list merges separators that follow each other.
        if (name == "User defined" || name == "Harmonic Minor" || name == "Ionian")
            scaleList.addSeparator();
        // The skipped names still use up their index, so every listed item's id minus idOffset is
        // the model's scale number.
        if (name != "User defined" && name != "Melodic Minor")
            scaleList.addItem (name, i + idOffset);
    }
    scaleList.onChange = [this]
    {
        if (const int id = scaleList.getSelectedId(); id >= idOffset)
            scaleModel.setScaleNumber (id - idOffset);
    };
    addChildComponent (scaleList);
    // The list is added hidden and is shown only outside rootOnly mode.
    scaleList.setVisible (mode != rootOnly);

    // The listener is registered before the first sync and removed in the destructor, since the
    // model outlives nothing here.
    scaleModel.addActionListener (this);
    updateFromModel();
}

ScaleChooserComponent::~ScaleChooserComponent()
{
    scaleModel.removeActionListener (this);
}

void ScaleChooserComponent::updateFromModel()
{
    rootList.setSelectedId (scaleModel.getRootNote() + idOffset, juce::dontSendNotification);
    // A scale the list does not offer ("User defined", "Melodic Minor") leaves nothing selected.
    scaleList.setSelectedId (scaleModel.getScaleNumber() + idOffset, juce::dontSendNotification);
}

void ScaleChooserComponent::actionListenerCallback (const juce::String&)
{
    updateFromModel();
}

void ScaleChooserComponent::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    if (mode == rootOnly)
    {
        rootList.setBounds (0, 0, width, height);
        // Gives the hidden scale list zero size, placed past the right edge.
        scaleList.setBounds (width + gap, 0, 0, 0);
    }
    else
    {
        rootList.setBounds (0, 0, rootListWidth, height);
        // Example: with a width of 200, the scale list starts at x = 65 and is 135 wide.
        scaleList.setBounds (rootListWidth + gap, 0, width - (rootListWidth + gap), height);
    }
}
