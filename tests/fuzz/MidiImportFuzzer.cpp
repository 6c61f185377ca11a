// MIDI files from outside (the file chooser and drops on the choose page): importing never
// crashes or hangs; it either shows exactly one of the import's error texts and changes nothing,
// or takes a progression of paired notes inside the caps of a progression text, whose text then
// reads back to the same notes (a text keeps no metre: it reads as 4/4).
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace
{
void check (bool condition)
{
    if (! condition)
        std::abort();
}

struct Instance
{
    Instance()
    {
        TestHome::installForProcess();
        file = TestHome::folder().getChildFile ("import.mid");
        model = std::make_unique<PluginModel>();
        model->getLoadSave().setUserDialogs (&dialogs);
        // No messages: nothing pumps the message loop here.
        model->getGeneratorModel().notifyListeners = false;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    ScriptedDialogs dialogs;
    std::unique_ptr<PluginModel> model;
    juce::File file;
};

/** Time, kind, note and velocity of every event. */
juce::String eventsOf (const juce::MidiMessageSequence& sequence)
{
    juce::MemoryOutputStream out;
    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        out << m.getTimeStamp() << (m.isNoteOn() ? " N" : " n") << m.getNoteNumber() << ","
            << (m.isNoteOn() ? (int)m.getVelocity() : 0) << ";";
    }
    return out.toString();
}

const juce::StringArray errorTexts{ "Error: Couldn't load MIDI file!",
                                    "Error: The MIDI file works with a time format that couldn't get recognized.",
                                    "Error: The MIDI file doesn't contain any tracks.",
                                    "Error: The MIDI file doesn't contain any notes." };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instance instance;
    auto& progression = instance.model->getGeneratorModel().getChordProgressionModel();
    auto& dialogs = instance.dialogs;

    progression.setExampleProgression();
    const auto before = progression.toCpsText();
    dialogs.warnings.clear();
    dialogs.messages.clear();

    check (instance.file.replaceWithData (data, size));
    progression.loadMidiFileAsProgression (instance.file.getFullPathName());

    if (! dialogs.warnings.isEmpty())
    {
        check (dialogs.warnings.size() == 1 && errorTexts.contains (dialogs.warnings[0]));
        check (progression.toCpsText() == before);
        return 0;
    }

    for (const auto* notes : { &progression.getOriginalNotes(), &progression.getCurrentNotes() })
    {
        check (notes->getNumEvents() > 0 && notes->getNumEvents() <= ChordProgressionFileData::maxEvents);
        for (const auto* holder : *notes)
        {
            const auto time = holder->message.getTimeStamp();
            check (time >= 0 && time <= ChordProgressionFileData::maxTick);
            if (holder->message.isNoteOn())
                check (holder->noteOffObject != nullptr && holder->noteOffObject->message.getTimeStamp() > time);
        }
    }

    const auto original = eventsOf (progression.getOriginalNotes());
    const auto current = eventsOf (progression.getCurrentNotes());
    check (progression.setFromCpsText (progression.toCpsText(), false));
    check (eventsOf (progression.getOriginalNotes()) == original && eventsOf (progression.getCurrentNotes()) == current);
    return 0;
}
