#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class StepData;

/**
    A button of a step column that can be dragged onto the same kind of button of another step
    (the step row is the drag container). A press and release without movement is a click. The
    drop itself is the subclass's: MainButton moves or copies the whole step, ExtraDataButton only
    its extra data; the control key held at the drop copies.
*/
class StepDragButton : public juce::TextButton, public juce::DragAndDropTarget
{
public:
    StepDragButton (PluginModel* model, const juce::String& dragDescription, const juce::String& text);
    ~StepDragButton() override;

    /** The step the column shows (null: drops change nothing). */
    void setStep (StepData* newStep);
    StepData* getStep() const noexcept { return step; }
    const juce::String& getDragDescription() const noexcept { return description; }
    bool isDragOver() const noexcept { return dragOver; }

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** The drop onto this button; copy = the control key was held. */
    virtual void dropFrom (StepDragButton& source, bool copy) = 0;

protected:
    void paintDragOverlay (juce::Graphics& g);

    PluginModel* pluginModel = nullptr;
    StepData* step = nullptr;

private:
    const juce::String description;
    bool dragOver = false;

    JUCE_DECLARE_NON_COPYABLE (StepDragButton)
};

/** The step-type button: "-" empty, a note, or a stop; drops move or copy the whole step. */
class MainButton : public StepDragButton
{
public:
    explicit MainButton (PluginModel* model);

    void dropFrom (StepDragButton& source, bool copy) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** The extra-data button: a bar per extra-data key, as high as its probability; drops move or copy
    only the extra data. */
class ExtraDataButton : public StepDragButton
{
public:
    explicit ExtraDataButton (PluginModel* model);

    void dropFrom (StepDragButton& source, bool copy) override;
    void itemDragExit (const SourceDetails& details) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** The bars drawn for a step: x, top, width and height of each, in the order of the allowed keys. */
    static juce::Array<juce::Rectangle<int>> barsFor (const StepData* step, int width, int height);
};
