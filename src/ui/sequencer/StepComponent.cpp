/*
 * Builds one step column and keeps it in sync with a StepData it listens to. Control callbacks
 * call the action methods. These do nothing without a step and only change the step's values. The
 * step then notifies this listener, and updateFromModel refreshes the controls without
 * notifications, so a change never writes back to itself. The extra-data editor belongs to the
 * instance: it is looked up through the registry, placed below the column when opened, and hidden
 * on most step changes and on background clicks.
 */
#include "ui/sequencer/StepComponent.h"

#include "core/PluginModel.h"
#include "patterns/PatternModel.h"
#include "patterns/StepData.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"
#include "ui/sequencer/PatternExtraDataComponent.h"

OctButton::OctButton()
    : juce::TextButton ("Oct")
{
}

void OctButton::mouseDown (const juce::MouseEvent& event)
{
    // The base class keeps the button's pressed look; onPress fires on the press itself, and
    // isPopupMenu is true for a right-button press.
    juce::TextButton::mouseDown (event);
    if (onPress)
        onPress (event.mods.isPopupMenu());
}

//==============================================================================
StepComponent::StepComponent (StepData* s, PatternModel* p, PluginModel* model)
    : pattern (p),
      pluginModel (model),
      stepTypeButton (model),
      extraDataButton (model)
{
    // Velocity is shown in whole percent, 0 to 100, and written back as a fraction of 1.
    velocitySlider.setRange (0.0, 100.0, 1.0);
    velocitySlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    velocitySlider.setSliderStyle (juce::Slider::LinearBarVertical);
    velocitySlider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF5C87C5));
    strumSlider.setRange (-10.0, 10.0, 1.0);
    strumSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    strumSlider.setSliderStyle (juce::Slider::LinearBarVertical);
    // A double-click resets the strum to 0.
    strumSlider.setDoubleClickReturnValue (true, 0.0);
    strumSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF5C87C5));

    plusButton.onClick = [this] { noteUp(); };
    minusButton.onClick = [this] { noteDown(); };
    stepTypeButton.onClick = [this] { clickStepType(); };
    extraDataButton.onClick = [this] { openExtraDataEditor(); };
    octButton.onPress = [this] (bool right) { pressOctave (right); };
    velocitySlider.onValueChange = [this] { setVelocityFromSlider (velocitySlider.getValue()); };
    strumSlider.onValueChange = [this] { setStrumFromSlider (strumSlider.getValue()); };
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{ &plusButton, &minusButton, &stepTypeButton, &extraDataButton, &octButton })
        addAndMakeVisible (c);
    numberLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (numberLabel);
    addAndMakeVisible (velocitySlider);
    // The strum slider starts hidden; resized shows it only in chord mode.
    addChildComponent (strumSlider);

    // setStep runs last, so every control exists before updateFromModel writes into it.
    setStep (s);
}

StepComponent::~StepComponent()
{
    if (step != nullptr)
        step->removeActionListener (this);
}

void StepComponent::setStep (StepData* newStep)
{
    // The old step is detached first, so it no longer sends messages to this component after the
    // switch.
    if (step != nullptr)
        step->removeActionListener (this);
    step = newStep;
    stepTypeButton.setStep (step);
    extraDataButton.setStep (step);
    if (step != nullptr)
        step->addActionListener (this);
    updateFromModel();
}

int StepComponent::octaveAfterPress (int octave, bool rightButton)
{
    // Right presses: 0 gives -1, -1 gives -2, -2 gives 0; from positive values they step down, so
    // 2 gives 1.
    if (rightButton)
        return octave == -2 ? 0 : octave - 1;
    // Left presses: 0 gives 1, 1 gives 2, and 2 gives 3%3 = 0.
    return (octave + 1) % 3; // the remainder takes the sign of the dividend: -2 gives -1
}

// The codes name the type the click moves to: empty returns 2 (note), note returns 1 (stop), and
// anything else returns 0 (empty), the same order clickStepType follows.
int StepComponent::stepTypeAfterClick (const StepData& s)
{
    if (s.isEmpty())
        return 2;
    if (s.isNote())
        return 1;
    return 0;
}

void StepComponent::noteUp()
{
    if (step == nullptr)
        return;
    // No range check happens here; whatever limit applies is left to setNoteValue.
    step->setNoteValue (step->getNoteValue() + 1);
}

void StepComponent::noteDown()
{
    if (step == nullptr)
        return;
    step->setNoteValue (step->getNoteValue() - 1);
}

void StepComponent::clickStepType()
{
    if (step == nullptr)
        return;
    // Each press moves one place in the cycle empty, note, stop, empty; the display follows
    // through the step's notification.
    if (step->isEmpty())
        step->setNote();
    else if (step->isNote())
        step->setStop();
    else
        step->setEmpty();
}

void StepComponent::pressOctave (bool rightButton)
{
    if (step == nullptr)
        return;
    const int next = octaveAfterPress (step->getOctaveShift(), rightButton);
    // The octave is written only when it changes, so an unchanged press sends no notification.
    if (next != step->getOctaveShift())
        step->setOctaveShift (next);
}

void StepComponent::setVelocityFromSlider (double sliderValue)
{
    if (step == nullptr)
        return;
    // The slider value is truncated to a whole percent: 57 is stored as 0.57, and an equal value
    // is not written again.
    const int v = (int)sliderValue;
    if (v / 100.0 != step->getVelocity())
        step->setVelocity (v / 100.0);
}

void StepComponent::setStrumFromSlider (double sliderValue)
{
    if (step == nullptr)
        return;
    const int v = (int)sliderValue;
    // Strum is written as a whole number, and only when it differs from the stored one.
    if (v != step->getStrum())
        step->setStrum (v);
}

void StepComponent::openExtraDataEditor()
{
    if (step == nullptr)
        return;
    // With no editor registered for this instance, nothing opens.
    auto* editor = getExtraDataComponentFor (pluginModel);
    if (editor == nullptr)
        return;
    // An edit that is still open is closed before the editor switches to this step.
    if (editor->isVisible())
        editor->closeEdit();
    editor->showStep (step);

    // Below the column, inside the window it belongs to.
    auto* parent = editor->getParentComponent();
    // The column's origin is taken in the editor parent's coordinates; with no parent, the
    // column's own position is used.
    const auto position = parent != nullptr ? parent->getLocalPoint (this, juce::Point<int>()) : getPosition();
    const int windowWidth = parent != nullptr ? parent->getWidth() : 0;
    const int w = editor->getWidth();
    // The editor is kept inside a 5-pixel margin: with a window 800 wide and an editor 300 wide,
    // x=600 becomes 495, and x=2 becomes 5.
    const int x = position.x + w > windowWidth - 5 ? windowWidth - w - 5 : juce::jmax (position.x, 5);
    // The editor's top edge is placed 218 pixels below the column's top.
    editor->setTopLeftPosition (x, position.y + 218);
    editor->setVisible (true);
    editor->toFront (false);
}

void StepComponent::updateFromModel()
{
    if (step == nullptr)
    {
        // With no step, only the type text and number are cleared; the sliders and the octave text
        // keep their last values.
        stepTypeButton.setButtonText ("-");
        numberLabel.setText ({}, juce::dontSendNotification);
        return;
    }
    juce::String typeText = "-";
    // The type text is the note number for a note, "#" for a stop and "-" for an empty step.
    if (step->isNote())
        typeText = juce::String (step->getNoteValue());
    else if (step->isStop())
        typeText = "#";
    stepTypeButton.setButtonText (typeText);
    // dontSendNotification keeps onValueChange from writing the shown value back into the step.
    velocitySlider.setValue (step->getVelocityPercent(), juce::dontSendNotification);
    strumSlider.setValue (step->getStrum(), juce::dontSendNotification);
    // Octave 0 shows "Oct"; any other shift shows its number, such as -1.
    octButton.setButtonText (step->getOctaveShift() == 0 ? juce::String ("Oct") : juce::String (step->getOctaveShift()));
    extraDataButton.repaint();
    updateActivityLight();
}

void StepComponent::updateActivityLight()
{
    if (step == nullptr)
        return;
    numberLabel.setText (juce::String (step->getIndex() + 1), juce::dontSendNotification);
    numberLabel.setColour (juce::Label::backgroundColourId, juce::Colours::white.withAlpha (0.0f));
    // The first step of each beat group is bright: with a grouping of 4, indexes 0, 4 and 8, shown
    // as 1, 5 and 9.
    bool bright = step->getIndex() % beatGrouping == 0;
    // Lit only while the page engine holds input notes: a light left over from a render that has
    // ended shows nothing.
    if (step->getActivityLight() != 0 && pluginModel != nullptr && pluginModel->getNumHeldInputNotes() > 0)
    {
        numberLabel.setColour (juce::Label::backgroundColourId, juce::Colours::white.withAlpha (0.09f));
        bright = true;
    }
    numberLabel.setAlpha (bright ? 1.0f : 0.7f);
    auto font = numberLabel.getFont();
    // The font is replaced only when its boldness must change.
    if (font.isBold() != bright)
    {
        font.setBold (bright);
        numberLabel.setFont (font);
    }
}

void StepComponent::actionListenerCallback (const juce::String& message)
{
    // An activity change refreshes only the number label, not the other controls.
    if (message == "activityLight")
    {
        updateActivityLight();
        return;
    }
    // Any change other than to extra data closes the open editor, and then the whole column is
    // refreshed.
    if (message != "extradataChange")
        hideExtraDataComponentFor (pluginModel);
    updateFromModel();
}

void StepComponent::mouseDown (const juce::MouseEvent&)
{
    // A click on the column background hides the editor, but only for a column that belongs to a
    // pattern.
    if (pattern != nullptr)
        hideExtraDataComponentFor (pluginModel);
}

void StepComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    numberLabel.setBounds (0, 3, w, 10);
    // The limit keeps the size in range; it is 8 here.
    numberLabel.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, 10 * 0.8f)));
    plusButton.setBounds ((w - 22) / 2, 20, 22, 18);
    minusButton.setBounds ((w - 22) / 2, 55, 22, 18);
    stepTypeButton.setBounds (0, 35, w, 24);
    extraDataButton.setBounds (1, 78, w - 2, 17);
    octButton.setBounds (0, 99, w, 19);
    if (! chordMode)
    {
        // Outside chord mode, the velocity bar is 45% of the width and centred.
        const int d = (int)(w * 0.45);
        velocitySlider.setBounds ((w - d) / 2, 121, d, h - 121);
    }
    else
    {
        // In chord mode, both bars share a 70%-wide centred area: w=40 gives f=28 and d=13, with
        // velocity at x=6 and strum at 6+28-13=21.
        const int f = (int)(w * 0.7), d = (int)(w * 0.33);
        velocitySlider.setBounds ((w - f) / 2, 121, d, h - 121);
        strumSlider.setBounds ((w - f) / 2 + f - d, 121, d, h - 121);
    }
    // Visibility is set here on every layout, so switching chord mode takes effect on the next
    // resize.
    strumSlider.setVisible (chordMode);
}
