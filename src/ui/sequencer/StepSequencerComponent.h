#pragma once

#include "ui/sequencer/StepComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatternModel;
class PluginModel;

/**
    Sixteen steps of a pattern at a time, with "<" and ">" moving the window of sixteen through
    the pattern's 512 steps. It is the drag container of its step buttons.

    The columns are made on the first buildSteps with a pattern; the pattern's step list is read
    only then and in showStepWindow (message thread, while the view is bound to its page).
*/
class StepSequencerComponent : public juce::Component, public juce::DragAndDropContainer
{
public:
    static constexpr int numColumns = 16;

    StepSequencerComponent (PatternModel* pattern, PluginModel* model);
    ~StepSequencerComponent() override;

    /** Points the row at another pattern (the columns keep their old steps until showStepWindow). */
    void setPattern (PatternModel* newPattern);
    PatternModel* getPattern() const noexcept { return pattern; }

    /** Makes the sixteen columns once a pattern is set. */
    void buildSteps();
    /** The columns show the steps from the pattern's display offset on (made when missing). */
    void showStepWindow();
    void updateNavigation() {}

    /** The window offset a click on "<" (delta -1) or ">" (+1) gives; the offset itself when the
        click changes nothing (offset not a multiple of 16, or at either end). */
    static int windowOffsetAfter (int offset, int delta);
    /** The arrows' action: stores the new offset and announces "displayStepOffsetChange". */
    void moveWindow (int delta);

    int getNumColumns() const noexcept { return columns.size(); }
    StepComponent* getColumn (int index) const noexcept { return columns[index]; }
    juce::TextButton& getLeftButton() noexcept { return leftButton; }
    juce::TextButton& getRightButton() noexcept { return rightButton; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PatternModel* pattern = nullptr;
    PluginModel* pluginModel = nullptr;
    juce::TextButton leftButton{ "<" }, rightButton{ ">" };
    juce::OwnedArray<StepComponent> columns;

    JUCE_DECLARE_NON_COPYABLE (StepSequencerComponent)
};
