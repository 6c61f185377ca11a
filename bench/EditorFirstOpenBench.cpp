// The time a user waits for the window: from createEditor to the editor's first paint, for the
// first editor of a process (its typefaces, images and caches are made then) and for a later one.
// The framework's desktop (its display connection and settings probe) is made by the first
// processor of a process, before the processor's threads start: the making of that processor is
// timed apart. A desktop still to make when an editor opens is timed apart from createEditor, and
// counted in the whole.
// Under callgrind (--collect-atstart=no) only createEditor is counted: each call is wrapped in a
// toggle of the collection.
#include "core/OmnivexAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <chrono>
#include <ctime>
#include <memory>

namespace
{
/** The processor time of the calling thread, in seconds: the work of the message thread alone,
    whatever else the machine runs. */
double editorOpenThreadSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

/** The parts of one opening, in seconds. */
struct EditorOpenTimes
{
    double total = 0.0, desktop = 0.0, createEditor = 0.0, threadTotal = 0.0;
};

/** Opens an editor and paints it whole once; returns what that took. */
EditorOpenTimes openToFirstPaint (OmnivexAudioProcessor& processor)
{
    EditorOpenTimes times;
    const auto start = std::chrono::steady_clock::now();
    const auto threadStart = editorOpenThreadSeconds();
    juce::Desktop::getInstance();
    const auto desktopMade = std::chrono::steady_clock::now();
    times.desktop = std::chrono::duration<double> (desktopMade - start).count();
    CALLGRIND_TOGGLE_COLLECT;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    CALLGRIND_TOGGLE_COLLECT;
    times.createEditor = std::chrono::duration<double> (std::chrono::steady_clock::now() - desktopMade).count();
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    times.total = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    times.threadTotal = editorOpenThreadSeconds() - threadStart;
    return times;
}

/** Takes an opening's time as the iteration's and adds its parts to the sums. */
void addEditorOpen (benchmark::State& state, const EditorOpenTimes& times, EditorOpenTimes& sums)
{
    state.SetIterationTime (times.total);
    sums.desktop += times.desktop;
    sums.createEditor += times.createEditor;
    sums.threadTotal += times.threadTotal;
}

/** Reports the parts of the openings in milliseconds, per opening, beside the time: the
    framework's desktop, createEditor alone, and the processor time of the thread that opened and
    painted. */
void reportEditorOpenParts (benchmark::State& state, const EditorOpenTimes& sums)
{
    state.counters["desktop_ms"] = benchmark::Counter (sums.desktop * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["createEditor_ms"] = benchmark::Counter (sums.createEditor * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["thread_cpu_ms"] = benchmark::Counter (sums.threadTotal * 1000.0, benchmark::Counter::kAvgIterations);
}

/** The first editor of the process: run it alone (--benchmark_filter), before any other window. */
void BM_EditorFirstOpenOfProcess (benchmark::State& state)
{
    EditorOpenTimes sums;
    double processorSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto processor = std::make_unique<OmnivexAudioProcessor>();
        processorSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        addEditorOpen (state, openToFirstPaint (*processor), sums);
    }
    reportEditorOpenParts (state, sums);
    state.counters["processor_ms"] = benchmark::Counter (processorSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_EditorFirstOpenOfProcess)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

/** The editor of another instance, once the process has opened and closed one. */
void BM_EditorLaterOpenOfProcess (benchmark::State& state)
{
    {
        OmnivexAudioProcessor first;
        openToFirstPaint (first);
    }
    EditorOpenTimes sums;
    for (auto _ : state)
    {
        const auto processor = std::make_unique<OmnivexAudioProcessor>();
        addEditorOpen (state, openToFirstPaint (*processor), sums);
    }
    reportEditorOpenParts (state, sums);
}
BENCHMARK (BM_EditorLaterOpenOfProcess)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace
