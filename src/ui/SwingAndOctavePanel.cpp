/*
 * A one-row panel that edits the generator model's octave shift, swing amount, swing grid and
 * speed factor. Each widget writes to the model only from its own handlers, and only when the
 * value differs. updateFromModel copies the model back into the widgets without notification, so a
 * refresh never triggers a new write. The swingDragging flag ties the slider's drag callbacks
 * together: while it is set, value changes only update the caption, and the model is written when
 * the drag ends.
 */
#include "ui/SwingAndOctavePanel.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"

#include <cstdio>

namespace
{
const juce::Colour accent (0xFF45B46A);
// Only links the two grid buttons, so that turning one on turns the other off.
constexpr int swingGridGroup = 345345;
/** Text of the captions: 11 px in the embedded face (its ascent and descent take 15). */
constexpr float swingCaptionTextHeight = 15.0f;

struct SpeedItem
{
    int id;
    const char* text;
    double factor;
};
// Ids start at 1 because a ComboBox uses 0 for no selection; item 1 (0.25x) is listed only when
// the showTempoField025 variable is 1.
constexpr SpeedItem speedItems[] = { { 1, "0.25x", 0.25 }, { 2, "0.5x", 0.5 }, { 3, "1.0x", 1.0 }, { 4, "2.0x", 2.0 } };
} // namespace

SwingAndOctavePanel::SwingAndOctavePanel (PluginModel& model)
    : ModificatorPanelContent (model)
{
    for (auto* caption : { &octaveCaption, &swingCaption })
    {
        caption->setTextHeight (swingCaptionTextHeight);
        addAndMakeVisible (*caption);
    }

    eighthsButton.onClick = [this] { generatorModel.setSwingType (8); };
    eighthsButton.setRadioGroupId (swingGridGroup, juce::dontSendNotification);
    eighthsButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    eighthsButton.setColour (juce::TextButton::buttonOnColourId, accent);
    eighthsButton.setTooltip ("Swing on eighths");
    addAndMakeVisible (eighthsButton);

    sixteenthsButton.onClick = [this] { generatorModel.setSwingType (16); };
    sixteenthsButton.setRadioGroupId (swingGridGroup, juce::dontSendNotification);
    sixteenthsButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    sixteenthsButton.setColour (juce::TextButton::buttonOnColourId, accent);
    sixteenthsButton.setTooltip ("Swing on sixteenths");
    addAndMakeVisible (sixteenthsButton);

    addAndMakeVisible (swingSlider);
    swingSlider.setRange (0.5, 0.8, 0.01);
    swingSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    swingSlider.setSliderStyle (juce::Slider::LinearBar);
    // Drag start sets the flag before the first value change arrives, so that change only updates
    // the caption.
    swingSlider.onDragStart = [this]
    {
        swingDragging = true;
        showSwing();
    };
    swingSlider.onValueChange = [this]
    {
        if (swingDragging)
            showSwing();
        else
            applySwing();
    };
    // Clearing the flag before applying means the later value changes of a non-drag gesture apply
    // at once again.
    swingSlider.onDragEnd = [this]
    {
        swingDragging = false;
        applySwing();
    };
    swingSlider.setColour (juce::Slider::trackColourId, accent);

    speedBox.setJustificationType (juce::Justification::centred);
    for (const auto& item : speedItems)
        if (item.id != 1 || pluginModel.getIntVariable ("showTempoField025", 0) == 1)
            speedBox.addItem (item.text, item.id);
    speedBox.onChange = [this] { applySpeed(); };
    speedBox.setTooltip ("Speed of the generated parts");
    addAndMakeVisible (speedBox);

    octaveSlider.setSliderStyle (juce::Slider::LinearBar);
    octaveSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (octaveSlider);
    octaveSlider.setRange (-2.0, 2.0, 1.0);
    octaveSlider.onValueChange = [this] { applyOctave(); };
    octaveSlider.setLookAndFeel (&rasterLookAndFeel);
    octaveSlider.setColour (juce::Slider::trackColourId, accent);
    // Values are written into the model only through the handlers.
    octaveSlider.setValue (generatorModel.getOctaveShift(), juce::dontSendNotification);
    swingSlider.setValue (generatorModel.getSwing(), juce::dontSendNotification);
}

SwingAndOctavePanel::~SwingAndOctavePanel()
{
    // Clears the slider's pointer to the member look-and-feel while both still exist.
    octaveSlider.setLookAndFeel (nullptr);
}

// Unknown ids, including 0 when nothing is selected or the box shows typed text, fall back to 1.0;
// for example, id 2 gives 0.5.
double SwingAndOctavePanel::speedForItemId (int id)
{
    for (const auto& item : speedItems)
        if (item.id == id)
            return item.factor;
    return 1.0;
}

juce::String SwingAndOctavePanel::formatSwing (double value)
{
    char text[32];
    // %.6g keeps at most six significant digits and drops trailing zeros, so 0.5 shows as 0.5
    // rather than 0.500000.
    std::snprintf (text, sizeof (text), "%.6g", value);
    return text;
}

void SwingAndOctavePanel::showSwing()
{
    swingCaption.setText (formatSwing (swingSlider.getValue()));
}

void SwingAndOctavePanel::applySwing()
{
    // The caption returns to its name once the value is applied; the equality check skips the
    // model's setter when a drag ends on the value it started from.
    swingCaption.setText ("Swing");
    const double value = swingSlider.getValue();
    if (value != generatorModel.getSwing())
        generatorModel.setSwing (value);
}

void SwingAndOctavePanel::applyOctave()
{
    // The slider steps by whole octaves, so the cast loses nothing, and an unchanged value skips
    // the setter.
    const int value = (int)octaveSlider.getValue();
    if (value != generatorModel.getOctaveShift())
        generatorModel.setOctaveShift (value);
}

void SwingAndOctavePanel::applySpeed()
{
    const double factor = speedForItemId (speedBox.getSelectedId());
    if (factor != generatorModel.getSpeedModificator())
        generatorModel.setSpeedModificator (factor);
}

void SwingAndOctavePanel::updateFromModel (const juce::String&)
{
    // A drag in progress keeps its value until it ends.
    if (! swingDragging)
        swingSlider.setValue (generatorModel.getSwing(), juce::dontSendNotification);
    octaveSlider.setValue (generatorModel.getOctaveShift(), juce::dontSendNotification);

    const double speed = generatorModel.getSpeedModificator();
    // id stays 0 when the factor is not listed or its item was left out (0.25 without the
    // variable), which sends the display to the text branch; for example, a factor of 0.75 shows
    // as "0.75x".
    int id = 0;
    for (const auto& item : speedItems)
        if (item.factor == speed && speedBox.indexOfItemId (item.id) >= 0)
            id = item.id;
    if (id != 0)
        speedBox.setSelectedId (id, juce::dontSendNotification);
    else
        // A factor the list does not offer (from a saved state) is shown as it is, so that any
        // item chosen is a change.
        speedBox.setText (formatSwing (speed) + "x", juce::dontSendNotification);

    // Any grid other than 16 is shown as eighths.
    const bool sixteenths = generatorModel.getSwingType() == 16;
    sixteenthsButton.setToggleState (sixteenths, juce::dontSendNotification);
    eighthsButton.setToggleState (! sixteenths, juce::dontSendNotification);
}

void SwingAndOctavePanel::resized()
{
    // The texts of the row (captions, grid buttons, speed) stand as tall as the row allows.
    octaveCaption.setBounds (0, 1, 54, 18);
    octaveSlider.setBounds (58, 4, 51, 13);
    swingCaption.setBounds (116, 1, 48, 18);
    swingSlider.setBounds (168, 4, 50, 13);
    eighthsButton.setBounds (222, 1, 22, 18);
    sixteenthsButton.setBounds (244, 1, 22, 18);
    speedBox.setBounds (270, 0, 64, 20);
}
