#pragma once

#include "core/PluginModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ProcessorClock;

/** The plug-in as the host sees it: one stereo output, MIDI in and out, no parameters.
    The MIDI it sends comes from the clock's subscribers; its state is the generator
    model's XML. */
class OmnivexAudioProcessor : public juce::AudioProcessor, public juce::ActionListener
{
public:
    OmnivexAudioProcessor();
    ~OmnivexAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // One program, named after the product: the program menu of a host shows that name.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return getName(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** The XML of a state block from the host; null unless it is a well-formed state. */
    static std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void actionListenerCallback (const juce::String& message) override;

    PluginModel& getPluginModel() noexcept { return pluginModel; }
    ProcessorClock& getClock() noexcept { return *clock; }

private:
    void syncWithHostPlayhead();
    void loadDeveloperLoop();

    /** Makes the framework's desktop before the model starts any thread (see the constructor). */
    struct DesktopBeforeThreads
    {
        DesktopBeforeThreads();
    };

    DesktopBeforeThreads desktopBeforeThreads; // before pluginModel
    PluginModel pluginModel;
    std::unique_ptr<ProcessorClock> clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OmnivexAudioProcessor)
};
