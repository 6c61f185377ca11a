#include "core/OmnivexAudioProcessorEditor.h"

#include "core/OmnivexAudioProcessor.h"

OmnivexAudioProcessorEditor::OmnivexAudioProcessorEditor (OmnivexAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    setSize (900, 600);
}

OmnivexAudioProcessorEditor::~OmnivexAudioProcessorEditor() = default;

void OmnivexAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d22));
}
