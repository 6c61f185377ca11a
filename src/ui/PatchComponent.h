#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GeneratorModel;
class PatchModel;
class PatchModelMidiDragDropComponent;
class PatchTagLabel;
class PluginModel;

/**
    One tile of the patches page: the patch name, its tags in up to four rows, the MIDI drag area
    with a moving bar under it while the patch waits for generation, and a marker at the left
    edge when the patch is the one that plays. A click makes the patch the active one; in
    developer mode a right click also opens the developer menu.

    What the tile shows follows the patch's flags: generated (drag area enabled), showing but
    not generated (drag area disabled, the bar moving), neither (drag area disabled, no bar).
*/
class PatchComponent : public juce::Component, public juce::ActionListener, public juce::ChangeListener
{
public:
    static constexpr int nameX = 18;

    PatchComponent (PluginModel& pluginModel, PatchModel& patch);
    ~PatchComponent() override;

    /** Drag area and bar after the patch's flags. */
    void updateState();

    PatchModel& getPatch() const noexcept { return patch; }
    PatchModelMidiDragDropComponent& getDragArea() noexcept { return *dragArea; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    const juce::ProgressBar& getProgressBar() const noexcept { return progressBar; }
    const juce::OwnedArray<PatchTagLabel>& getTagLabels() const noexcept { return tagLabels; }
    /** Rows the tags needed at the last layout (tags of rows below the tile are not placed). */
    int getTagRows() const noexcept { return tagRows; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void actionListenerCallback (const juce::String& message) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void layOutTags (int bodyWidth);
    void showDeveloperMenu();

    PluginModel& pluginModel;
    GeneratorModel& generatorModel;
    PatchModel& patch;

    juce::Label nameLabel;
    juce::TextButton playButton{ "Play" };
    std::unique_ptr<PatchModelMidiDragDropComponent> dragArea;
    juce::OwnedArray<PatchTagLabel> tagLabels;
    double progress = 2.0; // outside 0 … 1: the bar moves without showing a value
    juce::ProgressBar progressBar{ progress };
    int tagRows = 0;

    JUCE_DECLARE_NON_COPYABLE (PatchComponent)
};
