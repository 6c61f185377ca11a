// Chord-progression text from outside (files, clipboard, recent list, plug-in state): reading
// never crashes or hangs, keeps every event inside the caps, and what it read is written back
// as a text that reads and writes to itself. Taken into the model as a whole text, it gives a
// progression of paired notes of positive length and a scale of the table.
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace
{
struct Instance
{
    Instance()
    {
        TestHome::installForProcess();
        model = std::make_unique<PluginModel>();
        // No messages: nothing pumps the message loop here.
        model->getGeneratorModel().notifyListeners = false;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<PluginModel> model;
};

void checkPaired (const juce::MidiMessageSequence& notes)
{
    int ons = 0, offs = 0;
    for (const auto* holder : notes)
    {
        const auto& m = holder->message;
        if (m.isNoteOn())
        {
            ++ons;
            if (holder->noteOffObject == nullptr || holder->noteOffObject->message.getTimeStamp() <= m.getTimeStamp())
                std::abort();
        }
        else if (m.isNoteOff())
        {
            ++offs;
        }
    }
    if (ons != offs)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instance instance;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));

    for (const auto& section : juce::StringArray::fromTokens (cleanChordProgressionText (text), "^", ""))
    {
        ChordProgressionFileData first;
        readChordProgressionText (first, section);
        if (first.sequence.getNumEvents() > ChordProgressionFileData::maxEvents)
            std::abort();
        for (const auto* holder : first.sequence)
            if (holder->message.getTimeStamp() < 0 || holder->message.getTimeStamp() > ChordProgressionFileData::maxTick)
                std::abort();
        if (first.scale.getRootNote() < 0 || first.scale.getRootNote() > 11)
            std::abort();

        const auto written = writeChordProgressionText (first);
        ChordProgressionFileData second;
        readChordProgressionText (second, written);
        if (writeChordProgressionText (second) != written)
            std::abort();
    }

    auto& generator = instance.model->getGeneratorModel();
    auto& progression = generator.getChordProgressionModel();
    const auto scaleBefore = generator.getScaleModel().getScaleNumber();
    const bool taken = progression.setFromCpsText (text, false);

    checkPaired (progression.getOriginalNotes());
    checkPaired (progression.getCurrentNotes());
    const auto scale = generator.getScaleModel().getScaleNumber();
    if (! juce::isPositiveAndBelow (scale, (int)ScaleModel::getScales().size()) || (! taken && scale != scaleBefore))
        std::abort();
    return 0;
}
