/*
 * Shows a window of sixteen step columns over a pattern's steps and moves that window with two
 * arrow buttons. The constructor builds the columns once, from the first sixteen steps;
 * showStepWindow later points the same columns at the steps from the pattern's display offset on.
 * The arrows only store a new offset in the pattern through moveWindow; the columns follow only
 * when showStepWindow runs.
 */
#include "ui/sequencer/StepSequencerComponent.h"

#include "patterns/PatternModel.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"

StepSequencerComponent::StepSequencerComponent (PatternModel* p, PluginModel* model)
    : pattern (p),
      pluginModel (model)
{
    for (auto* button : { &leftButton, &rightButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF2D2D2D));
        addAndMakeVisible (button);
    }
    leftButton.onClick = [this] { moveWindow (-1); };
    rightButton.onClick = [this] { moveWindow (1); };
    buildSteps();
    updateNavigation();
}

StepSequencerComponent::~StepSequencerComponent()
{
    columns.clear();
}

void StepSequencerComponent::setPattern (PatternModel* newPattern)
{
    pattern = newPattern;
}

void StepSequencerComponent::buildSteps()
{
    if (pattern == nullptr || columns.size() > 1)
        return;
    pattern->ensureStepObjects (numColumns);
    const auto& steps = pattern->getSteps();
    for (int i = 0; i < numColumns; ++i)
        addAndMakeVisible (columns.add (new StepComponent (steps[i], pattern, pluginModel)));
    resized();
}

void StepSequencerComponent::showStepWindow()
{
    if (pattern == nullptr)
        return;
    const int offset = pattern->getDisplayStepOffset();
    // Grows the step list up to the window's last step, so steps[offset + i] below is valid; e.g.
    // offset 496 needs 512 step objects.
    pattern->ensureStepObjects (offset + numColumns);
    const auto& steps = pattern->getSteps();
    if (columns.size() == numColumns)
        for (int i = 0; i < numColumns; ++i)
            columns[i]->setStep (steps[offset + i]);
    updateNavigation();
}

int StepSequencerComponent::windowOffsetAfter (int offset, int delta)
{
    // An offset off the sixteen grid is returned unchanged, so neither arrow moves it; e.g. 20
    // stays 20.
    if (offset % numColumns != 0)
        return offset;
    // E.g. offset 32 gives 16 with delta -1 and 48 with +1; from 0 going left, -16 is clamped back
    // to 0, so nothing changes.
    int next = offset + delta * numColumns;
    if (delta < 0)
    {
        if (next < 0)
            next = 0;
        // An offset at or past 528 going left lands on 496; e.g. 544 first gives 528, then 496.
        if (offset >= 528)
            next = 496;
    }
    else if (offset >= 496)
    {
        // Going right from 496 or beyond always gives 496, so at the last window the click changes
        // nothing, while 480 still reaches 496.
        next = 496;
    }
    return next;
}

void StepSequencerComponent::moveWindow (int delta)
{
    if (pattern == nullptr)
        return;
    const int offset = pattern->getDisplayStepOffset();
    const int next = windowOffsetAfter (offset, delta);
    if (next != offset)
        pattern->setDisplayStepOffset (next);
}

void StepSequencerComponent::mouseDown (const juce::MouseEvent&)
{
    // Only a press on the row's own area, not one taken by a column, reaches here and hides the
    // extra-data editor.
    if (pattern != nullptr)
        hideExtraDataComponentFor (pluginModel);
}

void StepSequencerComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xFF313131));
    g.fillRoundedRectangle (area, 3.5f);
    g.setColour (juce::Colour (0xFF1C1C1C));
    g.drawRoundedRectangle (area.reduced (0.7f), 3.5f, 1.4f);
}

void StepSequencerComponent::resized()
{
    leftButton.setBounds (0, 0, 25, getHeight());
    rightButton.setBounds (getWidth() - 25, 0, 25, getHeight());
    // Columns share the width between the 35-pixel left margin and the right arrow; e.g. width 850
    // gives s = 784 / 16 = 49, columns at x 35, 84 ... 770, each 48 wide with a one-pixel gap.
    const int s = (getWidth() - 66) / numColumns;
    if (columns.size() == numColumns)
        for (int i = 0; i < numColumns; ++i)
            columns[i]->setBounds (35 + i * s, 7, juce::jmax (0, s - 1), juce::jmax (0, getHeight() - 14));
}
