#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/ChordMidiFixtures.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
/** One import of a chord MIDI file through the model, voicing included (the whole work of a drop
    on the choose page, on the message thread). */
void importRepeatedly (benchmark::State& state, const juce::MemoryBlock& bytes)
{
    PluginModel model;
    ScriptedDialogs dialogs;
    model.getLoadSave().setUserDialogs (&dialogs);
    auto& progression = model.getGeneratorModel().getChordProgressionModel();
    const auto file = TestHome::folder().getChildFile ("bench-import.mid");
    file.replaceWithData (bytes.getData(), bytes.getSize());

    for (auto _ : state)
        progression.loadMidiFileAsProgression (file.getFullPathName());

    if (! dialogs.warnings.isEmpty())
        state.SkipWithError (dialogs.warnings[0].toRawUTF8());
    state.counters["voicedEvents"] = (double)progression.getCurrentNotes().getNumEvents();
}

/** The two-track file with a note far away in time (the far note is left out). */
void BM_ImportFarAwayNote (benchmark::State& state)
{
    importRepeatedly (state, ChordMidiFixtures::farAwayNote());
}
BENCHMARK (BM_ImportFarAwayNote)->Unit (benchmark::kMillisecond);

/** Four chords and a fifth 195 bars later, all kept: the voicing's cost follows the chords. */
void BM_ImportDistantChord (benchmark::State& state)
{
    for (const auto& fixture : ChordMidiFixtures::all())
        if (fixture.name == "distant-chord-within-limit")
            importRepeatedly (state, fixture.bytes);
}
BENCHMARK (BM_ImportDistantChord)->Unit (benchmark::kMillisecond);

/** Four bars of legato chords: the usual case. */
void BM_ImportLegatoChords (benchmark::State& state)
{
    for (const auto& fixture : ChordMidiFixtures::all())
        if (fixture.name == "legato-4-4")
            importRepeatedly (state, fixture.bytes);
}
BENCHMARK (BM_ImportLegatoChords)->Unit (benchmark::kMillisecond);
} // namespace
