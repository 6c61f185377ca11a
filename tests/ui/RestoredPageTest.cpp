// A project reopened in the host: the instance restores its state, then the host opens the
// editor. What the host loop plays follows the restored page, also once the window is there.
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"
#include "ui/OmnivexAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
/** The notes of track 0 as (tick, note, on) in file order. */
std::vector<std::tuple<int, int, bool>> restoredNoteEventsOf (const juce::MidiFile& file)
{
    std::vector<std::tuple<int, int, bool>> events;
    if (file.getNumTracks() == 0)
        return events;
    for (const auto* holder : *file.getTrack (0))
        if (holder->message.isNoteOnOrOff())
            events.emplace_back ((int)holder->message.getTimeStamp(), holder->message.getNoteNumber(),
                                 holder->message.isNoteOn());
    return events;
}

/** The state of an instance left on the edit page, with chords and no active patch. */
juce::MemoryBlock savedOnTheEditPage()
{
    OmnivexAudioProcessor source;
    auto& generator = source.getPluginModel().getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    pumpMessagesUntil ([&] { return generator.getPageIndex() == 1; });
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}
} // namespace

TEST (RestoredPage, TheEditPageKeepsPlayingTheChordsOnceTheEditorOpens)
{
    const auto state = savedOnTheEditPage();
    OmnivexAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int)state.getSize());
    auto& generator = processor.getPluginModel().getGeneratorModel();
    ASSERT_EQ (generator.getPageIndex(), 1);
    ASSERT_EQ (generator.getActivePatch(), nullptr);

    const auto chords = restoredNoteEventsOf (generator.getChordProgressionModel().getCurrentSequence());
    auto& loop = generator.getDawSyncedMidiFilePlayer();
    ASSERT_FALSE (chords.empty());
    ASSERT_EQ (restoredNoteEventsOf (loop.getMidiFile()), chords);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // Long enough for the debounced pass a request would start (about 240 ms) to end.
    pumpMessagesUntil ([&] { return generator.getNumPassesRun() > 0 && ! generator.isGenerationRunning(); }, 3000);

    EXPECT_EQ (restoredNoteEventsOf (loop.getMidiFile()), chords) << "the host loop holds a patch on the edit page";
    EXPECT_EQ (generator.getNumPassesRun(), 0) << "the hidden patches page asked for its tiles";
    for (auto* patch : generator.getPatches())
        EXPECT_FALSE (patch->isShowing()) << patch->getName();

    // The patches page, once opened, asks for its tiles, and the first one becomes the part the host hears.
    generator.setPageIndex (2);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return generator.getActivePatch() != nullptr; }, 30000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! generator.isGenerationRunning(); }, 30000));
    EXPECT_EQ (restoredNoteEventsOf (loop.getMidiFile()), restoredNoteEventsOf (generator.getActivePatch()->getMidiFile()));
    editor.reset();
}
