#pragma once

#include "ui/sequencer/MidiEditorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiConverterModel;
class PluginModel;

/**
    The MIDI converter screen: a MIDI file is loaded, its notes are put into up to six groups in the
    piano roll and given step settings, and the current group's pattern text is written into the
    target pattern after every change. "Import" keeps the converted text, "Cancel" puts the
    pattern's text from before back; both end the conversion and hide the screen.

    Hidden from construction; the plug-in model shows it when it opens a conversion for a pattern
    (PluginModel::showMidiConverterForPattern). A burst of model messages (a whole file selected at
    once) gives one rewrite of the pattern, made when the burst has arrived.
*/
class MidiConverterComponent : public juce::Component, private juce::ActionListener, private juce::AsyncUpdater
{
public:
    /** importMode names the apply button "Import" instead of "Export". */
    MidiConverterComponent (PluginModel& pluginModel, bool importMode);
    ~MidiConverterComponent() override;

    /** "Cancel", and the editor's close while the screen is shown: while a conversion is open and
        the screen visible, the target pattern gets back its text from before; the conversion ends
        and the screen hides. */
    void applyAndClose();
    /** "Import": the current group's text goes into the target pattern; the conversion ends and
        the screen hides. */
    void importAndClose();
    /** "Open MIDI file...": a file chooser; the chosen file is loaded and its folder remembered. */
    void openMidiFile();
    /** "Actions...": the menu with "Move sustain CCs a bit to the left". */
    void showActionsMenu();

    void paint (juce::Graphics& g) override;
    void resized() override;

    MidiEditorComponent& getEditorView() noexcept { return view; }
    juce::TextButton& getImportButton() noexcept { return importButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::TextButton& getSustainButton() noexcept { return sustainButton; }
    juce::TextButton& getGroupButton (int index) { return *groupButtons[index]; }
    juce::ComboBox& getOctaveBox() noexcept { return octaveBox; }
    juce::ComboBox& getRepeatBox() noexcept { return repeatBox; }
    juce::ComboBox& getModeBox() noexcept { return modeBox; }

private:
    void actionListenerCallback (const juce::String& message) override;
    void handleAsyncUpdate() override;
    /** Buttons, boxes and the piano roll follow the model. */
    void refreshFromModel();
    void endConversion();

    PluginModel& pluginModel;
    MidiConverterModel& converter;
    const bool importMode;

    MidiEditorComponent view;
    juce::TextButton importButton{ "Export" };
    juce::TextButton cancelButton{ "Cancel" };
    juce::TextButton openButton{ "Open MIDI file..." };
    juce::TextButton resetButton{ "Reset" };
    juce::TextButton selectAllButton{ "Select all" };
    juce::TextButton sustainButton{ "Consider sustain CCs" };
    juce::TextButton actionsButton{ "Actions..." };
    juce::ComboBox octaveBox, repeatBox, modeBox;
    juce::OwnedArray<juce::TextButton> groupButtons;

    JUCE_DECLARE_NON_COPYABLE (MidiConverterComponent)
};
