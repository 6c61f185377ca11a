#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace
{
const char* const progressions[] = { "2 bars Major floating 01", "4 bars Minor pop 01", "8 bars Minor journey 01" };
const double speeds[] = { 0.25, 0.5, 1.0, 2.0 };

/** The text of a factory progression. */
juce::String factoryProgression (const juce::String& name)
{
    return getDataFolder().getChildFile ("chord progressions").getChildFile (name + ".cps").loadFileAsString();
}

/** The text of a progression whose chords are played `times` times in a row: a longer one with
    the same chords. Every section's events are repeated, each round one progression later. */
juce::String repeatedProgression (const juce::String& text, int times)
{
    juce::StringArray sections;
    for (const auto& section : juce::StringArray::fromTokens (text.trim(), "^", {}))
    {
        const auto head = section.upToFirstOccurrenceOf ("data:", true, false);
        const auto data = section.fromFirstOccurrenceOf ("data:", false, false).upToLastOccurrenceOf (";", false, false);
        juce::StringArray events;
        events.addTokens (data, "|", {});
        events.removeEmptyStrings();

        auto tickOf = [] (const juce::String& event) { return event.fromLastOccurrenceOf (":", false, false).getIntValue(); };
        int length = 0;
        for (const auto& event : events)
            length = juce::jmax (length, tickOf (event));

        juce::String repeated;
        for (int round = 0; round < times; ++round)
            for (const auto& event : events)
                repeated << event.upToLastOccurrenceOf (":", true, false) << (tickOf (event) + round * length) << "|";
        sections.add (head + repeated + ";");
    }
    return sections.joinIntoString ("^");
}

/** A model with the factory library and one of the factory progressions, its chords played
    `times` times in a row. The progression is read once the model has installed the factory
    content (the first model of a fresh home does). */
struct Generation
{
    explicit Generation (int progression, int times = 1)
    {
        const auto text = factoryProgression (progressions[progression]);
        loaded =
            generator.getChordProgressionModel().setFromCpsText (times == 1 ? text : repeatedProgression (text, times), false);
    }

    PluginModel model;
    GeneratorModel& generator = model.getGeneratorModel();
    bool loaded = false;
};

/** Nine patches spread over the library out of date and showing, as a page of tiles asks for. */
bool showNinePatches (GeneratorModel& generator)
{
    const auto patches = generator.getPatches();
    if (patches.size() < 9)
        return false;
    generator.resetGeneratedState();
    for (int i = 0; i < 9; ++i)
        patches[i * patches.size() / 9]->setShowing (true);
    return true;
}

struct NoProgress : GenerationProgress
{
    void setProgress (double) override {}
    bool shouldExit() const override { return false; }
};

/** Every patch of the factory library rendered once per iteration over a progression (2, 4 and
    8 bars) at a speed (0.25 … 2); "perPatch" is the time of one patch in seconds. */
void BM_GeneratePatch (benchmark::State& state)
{
    Generation g ((int)state.range (0));
    g.generator.setSpeedModificator (speeds[state.range (1)]);
    const auto patches = g.generator.getPatches();
    if (patches.isEmpty())
    {
        state.SkipWithError ("the library has no patches");
        return;
    }
    const auto chordFile = g.generator.getChordProgressionModel().getCurrentSequence();
    const auto chords = g.generator.getChordProgressionModel().getCurrentNotes();
    for (auto _ : state)
        for (auto* patch : patches)
            g.generator.generatePatch (*patch, chordFile, chords);
    state.counters["perPatch"] =
        benchmark::Counter ((double)patches.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["patches"] = (double)patches.size();
}
BENCHMARK (BM_GeneratePatch)->ArgsProduct ({ { 0, 1, 2 }, { 0, 1, 2, 3 } })->Unit (benchmark::kMillisecond)->Iterations (3);

/** Loading the factory library into a model that already holds it (the load clears first);
    "heldBytes" is what the loaded library keeps on the heap, "patches" how many it spawns. */
void BM_LoadPatchLibrary (benchmark::State& state)
{
    PluginModel model;
    auto& generator = model.getGeneratorModel();
    for (auto _ : state)
        generator.loadPatchLibrary();

    generator.loadPatchLibraryFromText ({});
    const auto before = mallinfo2().uordblks;
    generator.loadPatchLibrary();
    const auto after = mallinfo2().uordblks;
    state.counters["heldBytes"] = (double)after - (double)before;
    state.counters["patches"] = (double)generator.getPatches().size();
}
BENCHMARK (BM_LoadPatchLibrary)->Unit (benchmark::kMillisecond);

/** One pass over the patches a page of tiles shows (nine, plus none active), after the debounce. */
void BM_VisiblePass (benchmark::State& state)
{
    Generation g (1);
    for (auto _ : state)
    {
        state.PauseTiming();
        if (! showNinePatches (g.generator))
        {
            state.SkipWithError ("the library has fewer than nine patches");
            return;
        }
        state.ResumeTiming();
        g.generator.generateAllPatches (false, nullptr, {});
    }
}
BENCHMARK (BM_VisiblePass)->Unit (benchmark::kMillisecond);

/** The work of one warm iteration: with visible the pass over nine showing patches, else every
    patch rendered on its own. Kept out of line so that an instruction counter can be limited to
    it (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*warmPassWork*'). */
[[gnu::noinline]] int warmPassWork (Generation& g, bool visible)
{
    if (visible)
    {
        g.generator.generateAllPatches (false, nullptr, {});
        return 9;
    }
    const auto patches = g.generator.getPatches();
    const auto chordFile = g.generator.getChordProgressionModel().getCurrentSequence();
    const auto chords = g.generator.getChordProgressionModel().getCurrentNotes();
    for (auto* patch : patches)
        g.generator.generatePatch (*patch, chordFile, chords);
    return patches.size();
}

/** The steady cost of generation once every section has run (and parsed its page) before: a
    visible pass (0) or all patches (1), three per run; "perPatch" is the time of one patch. */
void BM_WarmPass (benchmark::State& state)
{
    Generation g (1);
    const bool visible = state.range (0) == 0;
    for (auto* patch : g.generator.getPatches())
        g.generator.generatePatch (*patch, g.generator.getChordProgressionModel().getCurrentSequence(),
                                   g.generator.getChordProgressionModel().getCurrentNotes());
    if (visible && ! showNinePatches (g.generator))
    {
        state.SkipWithError ("the library has fewer than nine patches");
        return;
    }
    int rendered = 0;
    for (auto _ : state)
    {
        if (visible)
        {
            state.PauseTiming();
            showNinePatches (g.generator);
            state.ResumeTiming();
        }
        rendered += warmPassWork (g, visible);
    }
    state.counters["perPatch"] = benchmark::Counter ((double)juce::jmax (1, rendered) / (double)state.iterations(),
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_WarmPass)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);

/** Every patch over a progression of 4, 16 or 64 bars (the same four chords again and again) at
    speed 1, after a first pass has run every section once: the cost of generation as the bars
    grow. "perPatch" is the time of one patch, "perPatchBar" of one patch and one bar, which stays
    the same when generation grows in step with the bars. Under callgrind, warmPassWork alone. */
void BM_AllPatchesOverBars (benchmark::State& state)
{
    const auto bars = (int)state.range (0);
    Generation g (1, bars / 4);
    if (! g.loaded || g.generator.getNumPatches() == 0)
    {
        state.SkipWithError ("no progression or no patches");
        return;
    }
    const auto chordFile = g.generator.getChordProgressionModel().getCurrentSequence();
    const auto chords = g.generator.getChordProgressionModel().getCurrentNotes();
    if (chordFile.getLastTimestamp() < bars * 384)
    {
        state.SkipWithError ("the progression is shorter than asked for");
        return;
    }
    for (auto* patch : g.generator.getPatches())
        g.generator.generatePatch (*patch, chordFile, chords);
    int rendered = 0;
    for (auto _ : state)
        rendered += warmPassWork (g, false);
    const auto perIteration = (double)rendered / (double)juce::jmax ((benchmark::IterationCount)1, state.iterations());
    state.counters["perPatch"] =
        benchmark::Counter (perIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["perPatchBar"] =
        benchmark::Counter (perIteration * bars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_AllPatchesOverBars)->Arg (4)->Arg (16)->Arg (64)->Unit (benchmark::kMillisecond)->Iterations (2);

/** From the last request of a burst to the hand-over, through the debounce and the generation
    thread (wall-clock, message loop running). */
void BM_RequestToHandOver (benchmark::State& state)
{
    Generation g (1);
    for (auto _ : state)
    {
        if (! showNinePatches (g.generator))
        {
            state.SkipWithError ("the library has fewer than nine patches");
            return;
        }
        const int before = g.generator.getNumPassesRun();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        g.generator.startGeneration (true, true, false, {});
        if (! pumpMessagesUntil ([&] { return g.generator.getNumPassesRun() > before && ! g.generator.isGenerationRunning(); },
                                 10000))
        {
            state.SkipWithError ("the pass did not end");
            return;
        }
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }
}
BENCHMARK (BM_RequestToHandOver)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

/** The MIDI export of every patch of the library into a folder. */
void BM_ExportAllPatches (benchmark::State& state)
{
    Generation g (1);
    if (g.generator.getNumPatches() == 0)
    {
        state.SkipWithError ("the library has no patches");
        return;
    }
    const auto folder = TestHome::folder().getChildFile ("bench-export");
    NoProgress progress;
    for (auto _ : state)
    {
        state.PauseTiming();
        folder.deleteRecursively();
        folder.createDirectory();
        state.ResumeTiming();
        g.generator.generateAllPatches (true, &progress, folder.getFullPathName());
    }
    state.counters["patches"] = (double)g.generator.getNumPatches();
}
BENCHMARK (BM_ExportAllPatches)->Unit (benchmark::kMillisecond)->Iterations (3);

/** The MIDI export of every patch over a progression of 64 bars at speed 2. */
void BM_ExportAllPatches64Bars (benchmark::State& state)
{
    Generation g (1, 16);
    g.generator.setSpeedModificator (2.0);
    if (! g.loaded || g.generator.getNumPatches() == 0)
    {
        state.SkipWithError ("no progression or no patches");
        return;
    }
    const auto folder = TestHome::folder().getChildFile ("bench-export-64");
    NoProgress progress;
    for (auto _ : state)
    {
        state.PauseTiming();
        folder.deleteRecursively();
        folder.createDirectory();
        state.ResumeTiming();
        g.generator.generateAllPatches (true, &progress, folder.getFullPathName());
    }
    folder.deleteRecursively();
    state.counters["patches"] = (double)g.generator.getNumPatches();
}
BENCHMARK (BM_ExportAllPatches64Bars)->Unit (benchmark::kMillisecond)->Iterations (2);
} // namespace

namespace
{
/** A state that selects ten thousand tags, restored: the selection is bounded and taken in once. */
void BM_RestoreStateWithTenThousandSelectedTags (benchmark::State& state)
{
    OmnivexAudioProcessor processor;
    juce::StringArray tags;
    for (int i = 0; i < 10000; ++i)
        tags.add ("tag" + juce::String (i));
    juce::XmlElement root ("Generator");
    root.createNewChildElement ("general")->setAttribute ("selectedTags", tags.joinIntoString ("|"));
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    for (auto _ : state)
    {
        processor.getPluginModel().getGeneratorModel().clearSelectedTags();
        processor.setStateInformation (block.getData(), (int)block.getSize());
    }
}
BENCHMARK (BM_RestoreStateWithTenThousandSelectedTags)->Unit (benchmark::kMillisecond);
} // namespace
