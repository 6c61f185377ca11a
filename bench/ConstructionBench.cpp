// The cost of making a plug-in instance as a host does: the first one of the process, and the
// later ones while another instance lives. Under callgrind (--collect-atstart=no) only the
// constructions (and, for the only instance, its destruction) are counted: each is wrapped in a
// toggle of the collection.
#include "core/OmnivexAudioProcessor.h"
#include "core/SharedSoundFonts.h"
#include "core/SoundfontAudioSource.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <memory>

namespace
{
std::unique_ptr<OmnivexAudioProcessor> constructTimed (benchmark::State& state)
{
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    auto processor = std::make_unique<OmnivexAudioProcessor>();
    CALLGRIND_TOGGLE_COLLECT;
    state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    return processor;
}

/** The first instance of the process (run it alone: in a fresh home it installs the factory content). */
void BM_ConstructFirstInstance (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (constructTimed (state));
}
BENCHMARK (BM_ConstructFirstInstance)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

/** A further instance while one lives, as when a host opens a project; destruction is not timed. */
void BM_ConstructInstance (benchmark::State& state)
{
    const auto resident = std::make_unique<OmnivexAudioProcessor>();
    for (auto _ : state)
        benchmark::DoNotOptimize (constructTimed (state));
}
BENCHMARK (BM_ConstructInstance)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);

/** A further instance while one lives that plays the factory SoundFont, timed until its own
    SoundFont has loaded: what a host waits for when it prepares the new instance at once. */
void BM_ConstructInstanceSoundFontReady (benchmark::State& state)
{
    // The first instance of a fresh home installs the factory content; the next one finds the piano.
    std::make_unique<OmnivexAudioProcessor>().reset();
    const auto resident = std::make_unique<OmnivexAudioProcessor>();
    auto& residentSound = resident->getPluginModel().getSynthAudioSource();
    residentSound.getSoundfontAudioSource().finishBackgroundLoad();
    if (residentSound.getSoundfontAudioSource().getNumLoadedSoundFonts() != 1)
    {
        state.SkipWithError ("the factory SoundFont did not load");
        return;
    }
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        CALLGRIND_TOGGLE_COLLECT;
        auto processor = std::make_unique<OmnivexAudioProcessor>();
        processor->getPluginModel().getSynthAudioSource().getSoundfontAudioSource().finishBackgroundLoad();
        CALLGRIND_TOGGLE_COLLECT;
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        processor.reset();
    }
}
BENCHMARK (BM_ConstructInstanceSoundFontReady)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace

namespace
{
/** Taking an instance down while another lives (its SoundFont has loaded by then). */
void BM_DestroyInstance (benchmark::State& state)
{
    const auto resident = std::make_unique<OmnivexAudioProcessor>();
    for (auto _ : state)
    {
        auto processor = std::make_unique<OmnivexAudioProcessor>();
        processor->getPluginModel().getSynthAudioSource().getSoundfontAudioSource().finishBackgroundLoad();
        const auto start = std::chrono::steady_clock::now();
        processor.reset();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK (BM_DestroyInstance)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace

namespace
{
/** The only instance of the process, made and taken down at once: what a host does when it scans
    plug-ins, and what a user does who removes an instance right after adding it. Its SoundFont load
    ends (or is dropped) on the process's loading thread, untimed, before the next one is made. */
void BM_ConstructAndDestroyOnlyInstance (benchmark::State& state)
{
    // The first instance of a fresh home installs the factory content: the later ones find it.
    std::make_unique<OmnivexAudioProcessor>().reset();
    SharedSoundFonts::waitForQueuedLoads();
    double constructing = 0.0, destroying = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        CALLGRIND_TOGGLE_COLLECT;
        auto processor = std::make_unique<OmnivexAudioProcessor>();
        const auto made = std::chrono::steady_clock::now();
        processor.reset();
        CALLGRIND_TOGGLE_COLLECT;
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
        constructing += std::chrono::duration<double> (made - start).count();
        destroying += std::chrono::duration<double> (end - made).count();
        SharedSoundFonts::waitForQueuedLoads();
    }
    state.counters["construct_ms"] = benchmark::Counter (constructing * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["destroy_ms"] = benchmark::Counter (destroying * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_ConstructAndDestroyOnlyInstance)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace
