/*
 * Times three costs of the pattern engine: an offline render of eight bars of chords through four
 * patterns on the first page, building and destroying a whole PluginModel, and building thirteen
 * PageModels over a TestPageHost alone. The render benchmark sets up the patterns once. Each
 * iteration then rebuilds the input, resets the position, renders, adds end markers and resets the
 * page engine, so every pass starts from the same state.
 */
#include "core/MidiFileRecorder.h"
#include "core/PluginModel.h"
#include "patterns/PageHost.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/TestPageHost.h"

#include <benchmark/benchmark.h>

namespace
{
/** Eight bars of chords, one a bar, as the patch generation hands them to the engine. */
juce::MidiBuffer eightBars (const PluginModel& model)
{
    static const int roots[] = { 60, 57, 53, 55, 60, 57, 53, 55 };
    juce::MidiBuffer input;
    for (int bar = 0; bar < 8; ++bar)
        for (int interval : { 0, 4, 7 })
        {
            // Odd bars drop one semitone: bar 1 has root 57 and sounds 56, 60 and 63.
            const int note = roots[bar] + interval - (bar % 2 == 1 ? 1 : 0);
            // Each note starts on its bar's first tick and ends on the next bar's, 384 ticks
            // later, converted to samples by the model.
            input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), model.sampleOfTick (bar * 384));
            input.addEvent (juce::MidiMessage::noteOff (1, note), model.sampleOfTick ((bar + 1) * 384));
        }
    return input;
}

void BM_RenderEightBarsWithFourPatterns (benchmark::State& state)
{
    PluginModel model;
    model.setRandomSeed (7);
    auto& page = *model.getPage (0);
    const char* texts[] = { "0|1|2|3|2|1", "0{a(50,2)}|-|1|-|2{n(50,1)}|-|3|-", "-2|0|-|2|-|-|4|-", "0|0|1|#|2|2|3|-" };
    for (int slot = 0; slot < 4; ++slot)
    {
        auto& pattern = *page.getPattern (slot);
        pattern.setFromText (texts[slot]);
        pattern.setActive (1, true);
        pattern.setRepeat (1);
        pattern.setMode (slot == 3 ? 2 : 1);
    }
    // The returned value is restored after the loop.
    const int previous = model.setLoading (1); // as during a patch generation: no step messages
    for (auto _ : state)
    {
        auto input = eightBars (model);
        model.getMidiFileRecorder().setExportName ("Part");
        model.setOfflineRender (true);
        model.resetPlaybackPosition();
        // 3072 ticks are the eight bars of 384 that the input spans.
        model.renderPageTake (model.samplesForTicks (3072), input, true);
        model.getMidiFileRecorder().addEndMarkers (3072);
        // Resetting the engine here makes the next iteration render from the same starting state.
        model.resetPageEngine();
        model.setOfflineRender (false);
        benchmark::DoNotOptimize (model.getMidiFileRecorder().getMidiFile());
    }
    model.setLoading (previous);
}
BENCHMARK (BM_RenderEightBarsWithFourPatterns)->Unit (benchmark::kMillisecond);

void BM_PluginModelConstructAndDestroy (benchmark::State& state)
{
    for (auto _ : state)
    {
        PluginModel model;
        benchmark::DoNotOptimize (&model);
    }
}
BENCHMARK (BM_PluginModelConstructAndDestroy)->Unit (benchmark::kMillisecond);

/** The pages alone, without the settings, factory content and preview sound of a model. */
void BM_ThirteenPagesOfPatterns (benchmark::State& state)
{
    for (auto _ : state)
    {
        TestPageHost host;
        std::vector<std::unique_ptr<PageModel>> pages;
        for (int index = 0; index < 13; ++index)
            pages.push_back (std::make_unique<PageModel> (host, index == 12 ? 1234 : index));
        benchmark::DoNotOptimize (pages.data());
    }
}
BENCHMARK (BM_ThirteenPagesOfPatterns)->Unit (benchmark::kMillisecond);
} // namespace
