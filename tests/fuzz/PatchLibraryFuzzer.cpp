// Feeds arbitrary text to the patch-library loader (the ".pge" files a user puts in the data folder
// are read the same way) and renders the first patches it spawns: whatever the scripts say,
// nothing crashes or hangs, and every rendered note has an end within the part.
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace
{
const char* const progression =
    "bpm:120;mt:4;mb:4;tpq:96;sRoot:9;sScale:1;data:N45,100:0|N57,100:0|N60,100:0|N64,100:0|n45:384|n57:384|n60:384|"
    "n64:384|N41,100:384|N55,100:384|N60,100:384|N65,100:384|n41:768|n55:768|n60:768|n65:768|;";

struct Instance
{
    Instance()
    {
        TestHome::installForProcess();
        juce::MessageManager::getInstance();
        model = std::make_unique<PluginModel>();
        model->getGeneratorModel().getChordProgressionModel().setFromCpsText (progression, false);
    }

    std::unique_ptr<PluginModel> model;
};

void checkPart (const juce::MidiFile& file)
{
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*file.getTrack (t));
        track.updateMatchedPairs();
        for (auto* event : track)
            if (event->message.isNoteOn()
                && (event->message.getTimeStamp() < 0 || event->noteOffObject == nullptr
                    || event->noteOffObject->message.getTimeStamp() < event->message.getTimeStamp()))
                std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instance instance;
    auto& generator = instance.model->getGeneratorModel();

    generator.loadPatchLibraryFromText (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size)));

    const auto& chords = generator.getChordProgressionModel();
    const auto chordFile = chords.getCurrentSequence();
    const auto chordNotes = chords.getCurrentNotes();
    const auto patches = generator.getPatches();
    for (int i = 0; i < juce::jmin (3, patches.size()); ++i)
    {
        generator.generatePatch (*patches[i], chordFile, chordNotes);
        checkPart (patches[i]->getMidiFile());
    }
    return 0;
}
