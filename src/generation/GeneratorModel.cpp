#include "generation/GeneratorModel.h"

#include "core/PluginModel.h"

GeneratorModel::GeneratorModel (PluginModel& model)
    : pluginModel (model)
{
}

GeneratorModel::~GeneratorModel() = default;

std::unique_ptr<juce::XmlElement> GeneratorModel::createStateXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("Generator");
    xml->createNewChildElement ("general");
    return xml;
}

void GeneratorModel::setStateFromXml (const juce::XmlElement&) {}

const juce::Array<juce::MidiMessage>& GeneratorModel::onClockTick (juce::int64, juce::int64, bool, juce::MidiBuffer&, double, int)
{
    return noMessages;
}

void GeneratorModel::setMidiFileForDawPlay (const MidiFileForDawPlay& file, float gain)
{
    auto& preview = pluginModel.getSynthAudioSource();
    preview.setSoundName (file.soundName);
    dawSyncedMidiFilePlayer.setLoopSequence (file.lengthHint, file.midiFile);
    preview.setHighPass (file.soundName.toLowerCase().contains ("wkq_") ? 2.0 : 71.0, 0.42);
    preview.setSoundGain (gain);

    if (notify)
        sendActionMessage ("gmSetMidiFileForDawPlay");
}
