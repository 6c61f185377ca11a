#pragma once

#include "ui/sequencer/StepSequencerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CallBackReceiver;
class PatternModel;
class PluginModel;

/** What applyRowSettings does to the first playing pattern of the current page; every field has a
    value that keeps the pattern's own setting. */
struct PatternRowSettings
{
    juce::String patternText;      // empty: keep
    int channel = 42;              // 42: keep
    int octaveShift = 42;          // 42: keep
    juce::String speed = "1x";     // "2x" halves the step length, "0.5x" doubles it
    int repeat = 42;               // 42: keep; 0 sets run mode -1, any other value 0
    double velocityFactor = 1.0;   // 1.0: keep
    int pageTriggerType = 4242;    // 4242: keep
    juce::String inputTransformer; // always applied
};

/**
    A full-size screen for editing one pattern of the current page on its own. startEditing keeps
    the current page in the instance's second page buffer and clears it; OK, Cancel or closing the
    window restore it from there. With OK the edited pattern's text goes to the result receiver.

    Keys reach it only while it is shown. Message thread only.
*/
class PatternPageComponent : public juce::Component, public juce::ActionListener
{
public:
    explicit PatternPageComponent (PluginModel& pluginModel);
    ~PatternPageComponent() override;

    /** Begins an edit of the current page; false (nothing changes) while an edit is open. The
        instance's state element is kept as it is now until the edit ends, so that a state written
        meanwhile is the state from before the edit. */
    bool startEditing (CallBackReceiver* receiver);
    /** The receiver of the open edit's "OK" (an edit begun for a caller that names it later). */
    void setReceiver (CallBackReceiver* newReceiver) { receiver = editing ? newReceiver : nullptr; }
    bool isEditing() const noexcept { return editing; }
    /** Ends the edit: the current page comes back from the second page buffer, which is then
        emptied, and the kept state element is dropped. Nothing when no edit is open. */
    void finishEditing();

    void applyRowSettings (const PatternRowSettings& settings);
    void setPattern (PatternModel* pattern);
    PatternModel* getPattern() const noexcept { return pattern; }
    const juce::String& getTextBeforeEditing() const noexcept { return textBeforeEditing; }

    /** "OK": hands the edited text (empty when unchanged) to the receiver and closes. */
    void confirm();
    /** "Cancel": closes without calling the receiver. */
    void cancel();
    void resetPattern();
    void copyPattern();

    StepSequencerComponent& getStepSequencer() noexcept { return stepSequencer; }
    juce::TextButton& getButton (const juce::String& name);
    juce::Label& getHintLabel() noexcept { return hintLabel; }

    void actionListenerCallback (const juce::String& message) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void listenToPattern (bool listen);

    PluginModel& pluginModel;
    PatternModel* pattern = nullptr;
    StepSequencerComponent stepSequencer;
    CallBackReceiver* receiver = nullptr;
    bool editing = false;
    juce::String textBeforeEditing;
    juce::Slider lengthField;
    juce::TextButton resetButton{ "Reset" }, copyButton{ "Copy" }, pasteButton{ "Paste" }, loadButton{ "Load" },
        saveButton{ "Save" }, okButton{ "OK" }, cancelButton{ "Cancel" }, importButton{ "Import" };
    juce::Label hintLabel{ {}, "You can set the scale in the main window (bottom row)." };

    JUCE_DECLARE_NON_COPYABLE (PatternPageComponent)
};
