#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PluginModel;
class StepData;

/**
    Edits the extra data of one step: per key ("-", "#", "r", "n", "v", "o", "s", "m", "a") a
    probability slider and, for the keys that carry a value, a list of the values. Every change is
    written into the step at once; Cancel puts back what the step had when the editor opened; Copy
    and Paste go through one text shared by every instance of the process.

    One editor per plug-in instance, made by the registry (ExtraDataEditorRegistry.h). Message
    thread only.
*/
class PatternExtraDataComponent : public juce::Component, public juce::ActionListener
{
public:
    static constexpr int numKeys = 9;
    static constexpr const char* keys[numKeys] = { "-", "#", "r", "n", "v", "o", "s", "m", "a" };
    /** The keys that carry a value besides the probability, in the order of their lists. */
    static constexpr int numValueKeys = 6;

    explicit PatternExtraDataComponent (PluginModel& model);
    ~PatternExtraDataComponent() override;

    /** Edits the step from now on: remembers its extra data for Cancel and shows its values. The
        caller places and shows the editor. */
    void showStep (StepData* step);
    StepData* getStep() const noexcept { return step; }
    const juce::String& getTextBeforeEditing() const noexcept { return textBeforeEditing; }

    /** Hides the editor, forgets the step and its saved text (the "OK" button). */
    void closeEdit();
    /** Hides the editor and gives the step back the extra data it had when it was shown
        ("Cancel", Escape while shown). The step is forgotten afterwards. */
    void cancelEdit();
    /** Removes every key of the step ("Reset"). */
    void resetStep();
    /** The step's extra data into the shared text ("Copy"). */
    void copyStep();
    /** The shared text into the step, replacing its extra data ("Paste"). */
    void pasteIntoStep();

    /** The text Copy and Paste share across all instances in the process. */
    static juce::String& clipboardText();

    juce::Slider& getSlider (int keyIndex) { return sliders[(size_t)keyIndex]; }
    /** The value list of a key ("n", "v", "o", "s", "m", "a"); null for the other keys. */
    juce::ComboBox* getValueList (int keyIndex);
    juce::TextButton& getButton (const juce::String& name);

    void actionListenerCallback (const juce::String&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    static int valueListIndexOf (int keyIndex);
    /** Writes one key from its slider and list into the step. */
    void writeKey (int keyIndex);
    /** Shows the step's values in the sliders and lists. */
    void readStep();

    PluginModel& pluginModel;
    StepData* step = nullptr;
    juce::String textBeforeEditing;

    std::array<juce::Slider, numKeys> sliders;
    juce::OwnedArray<juce::Label> labels;
    std::array<juce::ComboBox, numValueKeys> valueLists;
    juce::TextButton resetButton{ "Reset" }, copyButton{ "Copy" }, pasteButton{ "Paste" }, okButton{ "OK" },
        cancelButton{ "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternExtraDataComponent)
};
