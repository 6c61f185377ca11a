#include "core/PluginModel.h"

#include "generation/GeneratorModel.h"

PluginModel::PluginModel()
{
    // The SoundFont sound; the sine voice while no SoundFont is found. Whatever installs
    // SoundFonts later calls SynthAudioSource::rescanSoundNames, so that it is found at once.
    synthAudioSource.setSoundType (SynthAudioSource::soundFontSound);

    // The generator model is the last model built and the first deleted.
    generatorModel = std::make_unique<GeneratorModel> (*this);
}

PluginModel::~PluginModel()
{
    generatorModel.reset();
}
