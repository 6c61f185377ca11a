// Rendering patches and the background generation (being built).

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"

GenerationInputs GeneratorModel::captureInputs() const
{
    GenerationInputs inputs;
    inputs.octaveShift = octaveShift.load();
    inputs.swing = swing.load();
    inputs.swingType = swingType.load();
    inputs.speedModificator = speedModificator.load();
    inputs.bpm = bpm.load();
    inputs.scaleRoot = scale.getRootNote();
    inputs.scaleNumber = scale.getScaleNumber();
    inputs.scaleName = scale.getScaleName();
    inputs.scalePitches = scale.getScalePitches();
    inputs.hashCodeForChordsAndScale = hashCodeForChordsAndScale.load();
    inputs.chordFile = chordProgression.getCurrentSequence();
    inputs.chordSequence = chordProgression.getCurrentNotes();
    inputs.version = inputVersion.load();
    return inputs;
}

void GeneratorModel::generatePatch (PatchModel&, const juce::MidiFile&, const juce::MidiMessageSequence&) {}
bool GeneratorModel::renderPatch (PatchModel&, const GenerationInputs&)
{
    return false;
}
juce::MidiMessageSequence GeneratorModel::makeInputSequence (const juce::MidiMessageSequence& chords, const juce::String&, int,
                                                             const GenerationInputs&) const
{
    return chords;
}
juce::MidiMessageSequence GeneratorModel::applyVelocitySetting (const juce::MidiMessageSequence& notes, const juce::String&, int)
{
    return notes;
}
void GeneratorModel::startGeneration (bool, bool, bool, const juce::String&) {}
void GeneratorModel::startMidiExport (const juce::String&) {}
void GeneratorModel::generateAllPatches (bool, GenerationProgress*, const juce::String&) {}
void GeneratorModel::stopGeneration() {}
bool GeneratorModel::isDue (const PatchModel&, bool) const
{
    return false;
}
void GeneratorModel::startInvisiblePass() {}
bool GeneratorModel::exportPatch (PatchModel&, const juce::File&)
{
    return false;
}
void GeneratorModel::handleAsyncUpdate() {}
juce::MidiMessageSequence GeneratorModel::renderDefaultVoicing (const juce::MidiMessageSequence&, const juce::MidiFile&)
{
    return {};
}

std::unique_ptr<juce::XmlElement> GeneratorModel::createStateXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("Generator");
    xml->createNewChildElement ("general");
    if (auto progression = chordProgression.createXml())
        xml->addChildElement (progression.release());
    return xml;
}

void GeneratorModel::setStateFromXml (const juce::XmlElement& xml)
{
    if (! xml.hasTagName ("Generator"))
        return;
    notifyListeners = false;
    for (const auto* child : xml.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("chordProgression"))
            chordProgression.setFromXml (*child);
    notifyListeners = true;
}

GeneratorTaskInvisible::GeneratorTaskInvisible (GeneratorModel& model)
    : juce::Thread ("GeneratorTaskInvisible"),
      owner (model)
{
}
GeneratorTaskInvisible::~GeneratorTaskInvisible()
{
    stopThread (-1);
}
void GeneratorTaskInvisible::run()
{
    owner.generateAllPatches (all, nullptr, folder);
}
void GeneratorTaskInvisible::setPass (bool allPatches, const juce::String& exportFolder)
{
    all = allPatches;
    folder = exportFolder;
}
GeneratorTaskTimer::GeneratorTaskTimer (GeneratorModel& model)
    : owner (model)
{
}
GeneratorTaskTimer::~GeneratorTaskTimer()
{
    stopTimer();
}
void GeneratorTaskTimer::trigger() {}
void GeneratorTaskTimer::timerCallback() {}
