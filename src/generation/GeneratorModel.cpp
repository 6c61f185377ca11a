#include "generation/GeneratorModel.h"

#include "core/PluginModel.h"

GeneratorModel::GeneratorModel (PluginModel& model) : pluginModel (model), chordProgressionModel (model)
{
    chordProgressionModel.setGeneratorModel (this);
    chordProgressionModel.clear ();
    chordProgressionModel.addActionListener (this);
}

GeneratorModel::~GeneratorModel ()
{
    chordProgressionModel.removeActionListener (this);
}

void GeneratorModel::sendGuarded (const juce::String& message)
{
    if (notify)
        sendActionMessage (message);
}

std::unique_ptr<juce::XmlElement> GeneratorModel::createStateXml () const
{
    auto xml = std::make_unique<juce::XmlElement> ("Generator");
    xml->createNewChildElement ("general");
    xml->addChildElement (chordProgressionModel.createXml ().release ());
    return xml;
}

void GeneratorModel::setStateFromXml (const juce::XmlElement& xml)
{
    notify = false;
    for (const auto* child : xml.getChildIterator ())
        if (child->getTagName ().equalsIgnoreCase ("chordProgression"))
            chordProgressionModel.setFromXml (*child);
    notify = true;

    // The restored page index arrives with the generator settings; until then the page stays.
    if (pageIndex == 2)
        chordProgressionModel.notifyTransformedIsOK ();
    else
        setPageIndex (pageIndex);
}

void GeneratorModel::setPageIndex (int index)
{
    if (index == pageIndex)
        return;
    pageIndex = index;
    sendGuarded ("gmPageIndexChange");
}

void GeneratorModel::resetGeneratedState () {}

void GeneratorModel::stopGeneration () {}

juce::MidiMessageSequence GeneratorModel::renderDefaultVoicing (const juce::MidiMessageSequence&, const juce::MidiFile&)
{
    // Needs the page engine and the patch model: the default voicing patch (a "simple" patch
    // over one page playing every transformed input note, transformer "0,0,20,0,0,0,0_") is
    // rendered here once they exist. Until then nothing is rendered.
    juce::ignoreUnused (pluginModel);
    return {};
}

void GeneratorModel::actionListenerCallback (const juce::String& message)
{
    if (message == "cpmChordProgressionAvailable")
        setPageIndex (1);
    else if (message == "cpmTransformedChordProgressionIsOK")
    {
        resetGeneratedState ();
        setPageIndex (2);
    }
}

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
    sendGuarded ("gmSetMidiFileForDawPlay");
}
