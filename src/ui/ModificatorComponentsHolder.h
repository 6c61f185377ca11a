#pragma once

#include "ui/ModificatorPanel.h"
#include "ui/PlaybackDisplayComponent.h"

#include <memory>
#include <vector>

class PluginModel;
class GeneratorModel;
class ChordProgressionModel;
class TagSearchPanel;
class SwingAndOctavePanel;

/**
    The side panel of the patches page: the titled panels the settings switch on (the tag search,
    then octave, swing and speed), the playback line under them, and the bottom row with
    "Export" (every part as a MIDI file), "Load other chords", "Edit chords" and the gain knob of
    the preview sound. Every generator-model message refreshes the knob, the line and the panels.
*/
class ModificatorComponentsHolder : public juce::Component, public juce::ActionListener
{
public:
    static constexpr int panelGap = 5;
    static constexpr int playbackLineHeight = 3;
    static constexpr int initialPollMs = 75;

    explicit ModificatorComponentsHolder (PluginModel& pluginModel);
    ~ModificatorComponentsHolder() override;

    /** "Edit chords": keeps the current progression as the edit page's snapshot, then shows it. */
    void showEditScreen();
    /** "Load other chords". */
    void showChooseScreen();

    void actionListenerCallback (const juce::String& message) override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    // The parts, for the page and its tests.
    juce::TextButton& getExportButton() noexcept { return exportButton; }
    juce::TextButton& getEditChordsButton() noexcept { return editChordsButton; }
    juce::TextButton& getLoadOtherChordsButton() noexcept { return loadOtherChordsButton; }
    juce::Slider& getGainKnob() noexcept { return gainKnob; }
    juce::Label& getGainCaption() noexcept { return gainCaption; }
    PlaybackDisplayComponent& getPlaybackDisplay() noexcept { return playbackDisplay; }
    int getNumPanels() const noexcept { return (int)panels.size(); }
    ModificatorPanel& getPanel (int index) const { return *panels[(size_t)index]; }
    /** The panels' contents when shown, else null. */
    TagSearchPanel* getTagSearchPanel() const noexcept { return tagSearchPanel; }
    SwingAndOctavePanel* getSwingAndOctavePanel() const noexcept { return swingAndOctavePanel; }

private:
    void addPanel (const juce::String& title, std::unique_ptr<ModificatorPanelContent> content);
    void applyGain();

    PluginModel& pluginModel;
    GeneratorModel& generatorModel;
    ChordProgressionModel& chordProgressionModel;

    juce::TextButton exportButton{ "Export" };
    juce::Slider gainKnob;
    juce::Label gainCaption;
    juce::TextButton editChordsButton{ "Edit chords" };
    juce::TextButton loadOtherChordsButton{ "Load other chords" };
    PlaybackDisplayComponent playbackDisplay;
    std::vector<std::unique_ptr<ModificatorPanel>> panels;
    TagSearchPanel* tagSearchPanel = nullptr;
    SwingAndOctavePanel* swingAndOctavePanel = nullptr;
    const int panelWidth;

    JUCE_DECLARE_NON_COPYABLE (ModificatorComponentsHolder)
};
