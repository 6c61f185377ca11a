/*
 * Builds the patches page's side panel: the buttons, the gain knob and its caption, the playback
 * line and the optional titled panels, each wired to the plug-in and generator models. Settings
 * decide at construction which panels exist. resized stacks the panels from the top with the
 * playback line under them and pins the buttons and knob to the bottom row. Every generator-model
 * message refreshes the knob, the line and the panel contents, and the destructor stops listening
 * before the panels go.
 */
#include "ui/ModificatorComponentsHolder.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "ui/SwingAndOctavePanel.h"
#include "ui/TagSearchPanel.h"

#include <cmath>

ModificatorComponentsHolder::ModificatorComponentsHolder (PluginModel& model)
    : pluginModel (model),
      generatorModel (model.getGeneratorModel()),
      chordProgressionModel (generatorModel.getChordProgressionModel()),
      playbackDisplay (model),
      panelWidth (model.getIntVariable ("modificatorPanelWidth", 0))
{
    // The playback line starts polling on its own as soon as the holder is built.
    playbackDisplay.startPolling (initialPollMs);

    editChordsButton.onClick = [this] { showEditScreen(); };
    editChordsButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF586C8C));
    addAndMakeVisible (editChordsButton);

    loadOtherChordsButton.onClick = [this] { showChooseScreen(); };
    loadOtherChordsButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF775451));
    addAndMakeVisible (loadOtherChordsButton);

    exportButton.onClick = [this] { generatorModel.startMidiExport ({}); };
    exportButton.setTooltip ("Write every part as a MIDI file into a folder");
    addAndMakeVisible (exportButton);

    addAndMakeVisible (playbackDisplay);

    gainKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The knob sweeps from 1.2π to 2.8π, 1.6π in all with the gap at the bottom, and the true flag
    // stops it at both ends instead of wrapping.
    gainKnob.setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, true);
    gainKnob.setRange (0.0, 1.0, 0.01);
    // Setting the start value without notification keeps construction from writing the gain back
    // through applyGain.
    gainKnob.setValue (pluginModel.getSynthAudioSource().getOutputGain(), juce::dontSendNotification);
    gainKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    gainKnob.onValueChange = [this] { applyGain(); };
    gainKnob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFF3B3B3B));
    gainKnob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xFF141414));
    gainKnob.setColour (juce::Slider::thumbColourId, juce::Colour (0xFF45B46A));
    gainKnob.setTooltip ("Level of the preview sound");
    addAndMakeVisible (gainKnob);

    gainCaption.setText ("Gain", juce::dontSendNotification);
    gainCaption.setJustificationType (juce::Justification::centredBottom);
    gainCaption.setFont (juce::Font (11.2f));
    gainCaption.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.5f));
    gainCaption.setBorderSize ({});
    // The caption lets clicks through to the components under it.
    gainCaption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (gainCaption);

    // A panel exists only when its setting is 1, and the order of these blocks is the order in
    // which the panels stack.
    if (pluginModel.getIntVariable ("showTagSearchField", 0) == 1)
    {
        auto content = std::make_unique<TagSearchPanel> (pluginModel);
        // The raw pointer is taken before the unique_ptr is moved into the panel.
        tagSearchPanel = content.get();
        addPanel ("Search", std::move (content));
    }
    if (pluginModel.getIntVariable ("showSwingAndOctaveField", 0) == 1)
    {
        auto content = std::make_unique<SwingAndOctavePanel> (pluginModel);
        swingAndOctavePanel = content.get();
        addPanel ("Octave settings, swing, and speed", std::move (content));
    }

    setWantsKeyboardFocus (true);
    // Listening starts last, after every part it refreshes exists.
    generatorModel.addActionListener (this);
}

ModificatorComponentsHolder::~ModificatorComponentsHolder()
{
    // Listening stops first so that no message reaches the panels while they are torn down; the
    // raw content pointers are cleared before the panels holding those contents are destroyed.
    generatorModel.removeActionListener (this);
    tagSearchPanel = nullptr;
    swingAndOctavePanel = nullptr;
    panels.clear();
}

void ModificatorComponentsHolder::addPanel (const juce::String& title, std::unique_ptr<ModificatorPanelContent> content)
{
    // Every panel gets the same width, read from the settings at construction.
    panels.push_back (std::make_unique<ModificatorPanel> (pluginModel, title, panelWidth, std::move (content)));
    addAndMakeVisible (*panels.back());
}

void ModificatorComponentsHolder::showEditScreen()
{
    // The edit page compares against this when the user confirms.
    chordProgressionModel.storeSnapshot (false);
    generatorModel.setPageIndex (1);
}

void ModificatorComponentsHolder::showChooseScreen()
{
    generatorModel.setPageIndex (0);
}

void ModificatorComponentsHolder::applyGain()
{
    const auto level = (float)gainKnob.getValue();
    // A non-finite value is ignored, and any other is clamped to 0..1 before it reaches the audio
    // source.
    if (std::isfinite (level))
        pluginModel.getSynthAudioSource().setOutputGain (juce::jlimit (0.0f, 1.0f, level));
}

void ModificatorComponentsHolder::actionListenerCallback (const juce::String& message)
{
    // The knob follows the source's gain without notification, so applyGain is not called back.
    gainKnob.setValue (pluginModel.getSynthAudioSource().getOutputGain(), juce::dontSendNotification);
    playbackDisplay.repaint();
    for (auto& panel : panels)
        if (auto* content = panel->getContent())
            content->updateFromModel (message);
    exportButton.setVisible (true);
}

void ModificatorComponentsHolder::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The bottom row sits 10 px above the bottom edge, is 30 high and leaves 8 px between buttons
    // (export 0–74, load 82–209, edit 217–307); the knob and caption take the rightmost 33 px.
    exportButton.setBounds (0, h - 40, 74, 30);
    loadOtherChordsButton.setBounds (82, h - 40, 127, 30);
    editChordsButton.setBounds (217, h - 40, 90, 30);
    gainKnob.setBounds (w - 33, h - 46, 33, 33);
    gainCaption.setBounds (w - 33, h - 14, 33, 11);

    // The frames follow their contents' height at the width they get.
    int y = 0;
    for (auto& panel : panels)
    {
        // Each panel's height comes from its content at the full width. With two panels of 40 and
        // 60, they sit at y 0 and 45, and the playback line at 110.
        const int panelHeight = panel->getHeightForWidth (w);
        panel->setBounds (0, y, w, panelHeight);
        y += panelHeight + panelGap;
    }
    // Without panels, the playback line sits at the top.
    playbackDisplay.setBounds (0, y, w, playbackLineHeight);
}
