// MIDI files from outside (the converter's file chooser and drops on its piano roll): loading never
// crashes or hangs; it either shows exactly one of the loader's error texts and keeps the previous
// file, or takes notes inside the converter's caps. Every group's pattern text stays within 512
// steps and reads as a pattern, at any step length, and the piano roll draws whatever was loaded.
#include "core/PluginModel.h"
#include "patterns/MidiConverterFileData.h"
#include "patterns/MidiConverterModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "ui/sequencer/MidiEditorComponent.h"

#include <cstdlib>

namespace
{
void check (bool condition)
{
    if (! condition)
        std::abort();
}

struct Instance : private juce::ActionListener
{
    Instance()
    {
        TestHome::installForProcess();
        model = std::make_unique<PluginModel>();
        model->getLoadSave().setUserDialogs (&dialogs);
        view = std::make_unique<MidiEditorComponent> (*model, model->getMidiConverterModel());
        view->setBounds (0, 0, 240, 120);
        marker.addActionListener (this);
    }

    /** Delivers the messages sent so far (notes and groups post theirs to the converter). */
    void deliverMessages()
    {
        arrived = false;
        marker.sendActionMessage ("marker");
        for (int i = 0; ! arrived && i < 1000000; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }

    void actionListenerCallback (const juce::String&) override { arrived = true; }

    const juce::ScopedJuceInitialiser_GUI juce;
    ScriptedDialogs dialogs;
    std::unique_ptr<PluginModel> model;
    std::unique_ptr<MidiEditorComponent> view;
    juce::ActionBroadcaster marker;
    bool arrived = false;
};

const juce::StringArray errorTexts{ juce::String ("Error: ") + MidiConverterFileData::unreadableText,
                                    juce::String ("Error: ") + MidiConverterFileData::timeFormatText,
                                    juce::String ("Error: ") + MidiConverterFileData::noTracksText,
                                    juce::String ("Error: ") + MidiConverterFileData::noNotesText,
                                    juce::String ("Error: ") + MidiConverterFileData::tooLargeText,
                                    juce::String ("Error: ") + MidiConverterFileData::tooManyNotesText,
                                    juce::String ("Error: ") + MidiConverterFileData::tooManyControllersText };

bool isMultipleOf12 (int value)
{
    return value % 12 == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never destroyed: painting makes the framework's own shutdown list, which goes before a static
    // made earlier would, and the framework would then be shut down twice.
    static Instance& instance = *new Instance();
    auto& converter = instance.model->getMidiConverterModel();
    auto& dialogs = instance.dialogs;
    dialogs.warnings.clear();

    const auto fileBefore = converter.getFileName();
    const auto notesBefore = converter.getNotes().size();
    const auto textBefore = converter.buildPatternText (0);

    const juce::MemoryBlock bytes (data, size);
    const auto name = "fuzz" + juce::String (size) + ".mid";
    if (! converter.loadMidiData (bytes, name))
    {
        check (dialogs.warnings.size() == 1 && errorTexts.contains (dialogs.warnings[0]));
        check (converter.getFileName() == fileBefore && converter.getNotes().size() == notesBefore);
        check (converter.buildPatternText (0) == textBefore);
        instance.deliverMessages();
        return 0;
    }
    check (dialogs.warnings.isEmpty() && converter.getFileName() == name);

    check (converter.getNotes().size() <= MidiConverterFileData::maxNotes);
    for (const auto* note : converter.getNotes())
    {
        check (note->getNoteNumber() >= 0 && note->getNoteNumber() <= 127);
        check (note->getVelocity() >= 1 && note->getVelocity() <= converter.getMaxVelocity());
        check (note->getStartTick() >= 0 && note->getStartTick() <= note->getEndTick());
        check (note->getEndTick() <= MidiConverterFileData::maxTick);
    }
    check (converter.getCcEvents().size() <= MidiConverterFileData::maxControllerEvents + 1);
    for (const auto* event : converter.getCcEvents())
        check (event->getValue() >= 0 && event->getValue() <= event->getMaxValue() && event->getPositionTicks() >= 0);
    const int barLength = MidiConverterFileData::barLength (converter.getTimeSigNumerator(), converter.getTimeSigDenominator());
    check (barLength > 0 && converter.getNumberOfBars() >= 1);
    check (converter.getLengthInTicks() == barLength * converter.getNumberOfBars());
    check (converter.getLengthInTicks() <= MidiConverterFileData::maxTick + barLength);
    check (isMultipleOf12 (converter.getLowestNote()) && isMultipleOf12 (converter.getHighestNote()));
    check (converter.getLowestNote() >= 0 && converter.getHighestNote() > converter.getLowestNote());

    // Every note into a group chosen by the input, at a step length chosen by it too.
    const int group = (int)(size % MidiConverterModel::numGroups);
    static constexpr int stepLengths[] = { 24, 12, 1, 7, 96, 384 };
    converter.setCurrentGroupId (group);
    converter.setTicksPerStep (stepLengths[(size / 6) % 6]);
    converter.setEndPositionInTicks (converter.getLengthInTicks());
    if (size % 2 == 1)
        converter.toggleSustainHandling();
    converter.selectAllNotes();

    for (int g = 0; g < MidiConverterModel::numGroups; ++g)
    {
        const auto text = converter.buildPatternText (g);
        check (converter.getStartPositionInTicks() >= 0);
        const auto count = juce::StringArray::fromTokens (text, "|", {}).size();
        check (count <= PatternModel::maxSteps);
        if (text.isEmpty())
            continue;
        PatternModel pattern (text, nullptr);
        check (pattern.getLength() == count);
    }

    instance.view->takeDisplayValuesFromModel();
    instance.view->createComponentSnapshot (instance.view->getLocalBounds(), true, 1.0f);
    instance.deliverMessages();
    return 0;
}
