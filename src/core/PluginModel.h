#pragma once

#include "core/SynthAudioSource.h"

#include <juce_events/juce_events.h>

#include <memory>

class GeneratorModel;

/** The central model of one plug-in instance: builds and owns every other model. */
class PluginModel : public juce::ActionBroadcaster
{
public:
    PluginModel();
    ~PluginModel() override;

    SynthAudioSource& getSynthAudioSource() noexcept { return synthAudioSource; }
    GeneratorModel& getGeneratorModel() noexcept { return *generatorModel; }

private:
    SynthAudioSource synthAudioSource;
    std::unique_ptr<GeneratorModel> generatorModel;

    JUCE_DECLARE_NON_COPYABLE (PluginModel)
};
