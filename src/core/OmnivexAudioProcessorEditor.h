/*
 * Declares the plug-in window, which keeps a reference to its processor and cannot be copied.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class OmnivexAudioProcessor;

/** The plug-in window. */
class OmnivexAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit OmnivexAudioProcessorEditor (OmnivexAudioProcessor& processor);
    ~OmnivexAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    OmnivexAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (OmnivexAudioProcessorEditor)
};
