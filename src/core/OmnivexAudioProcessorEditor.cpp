#include "core/OmnivexAudioProcessorEditor.h"

#include "core/OmnivexAudioProcessor.h"
#include "ui/FrameworkDialogs.h"

OmnivexAudioProcessorEditor::OmnivexAudioProcessorEditor (OmnivexAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (900, 600);
    // Boxes, choosers and menus of the instance open over its window while it is open.
    processor.getPluginModel().getDialogs().setParent (this);
}

OmnivexAudioProcessorEditor::~OmnivexAudioProcessorEditor()
{
    processor.getPluginModel().getDialogs().setParent (nullptr);
}

void OmnivexAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d22));
}
