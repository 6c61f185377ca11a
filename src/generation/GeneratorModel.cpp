#include "generation/GeneratorModel.h"

GeneratorModel::GeneratorModel (PluginModel& model)
    : pluginModel (model)
{
    juce::ignoreUnused (pluginModel);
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
