/*
 * Times opening and painting the plug-in window, with the processor's own making and teardown left
 * out of the timing. openAndPaint is the shared step: it creates an editor and paints it whole
 * into an off-screen image. The cold, warm and bound-screens cases differ in whether the image
 * cache and the processor are fresh, and whether the main screen is bound first. BM_PagePaint
 * builds one editor, picks a generator page, and times only repeated paints of that page.
 */
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "ui/FullScreenComponent.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

namespace
{
/** From createEditor to a finished paint of the whole window into an image. */
void openAndPaint (OmnivexAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);
    // Reading one pixel makes the painted image a used result, so the paint cannot be dropped as
    // dead work.
    benchmark::DoNotOptimize (image.getPixelAt (1, 1));
}

void BM_EditorOpenCold (benchmark::State& state)
{
    for (auto _ : state)
    {
        // The processor is made and freed with timing paused, so only the editor's opening and
        // first paint are counted.
        state.PauseTiming();
        auto processor = std::make_unique<OmnivexAudioProcessor>();
        // Freeing unused cached images makes each opening load its images again, which is what
        // makes this case cold.
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
        openAndPaint (*processor);
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorOpenCold)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_EditorOpenWarm (benchmark::State& state)
{
    OmnivexAudioProcessor processor;
    // One untimed opening first, so the loop measures only openings after the first.
    openAndPaint (processor);
    for (auto _ : state)
        openAndPaint (processor);
}
BENCHMARK (BM_EditorOpenWarm)->Unit (benchmark::kMillisecond);

/** A full paint of one generator page at the window's size. */
void BM_PagePaint (benchmark::State& state)
{
    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& full = dynamic_cast<OmnivexAudioProcessorEditor&> (*editor).getFullScreenComponent();
    auto& view = dynamic_cast<FullScreenComponent&> (full).getGeneratorView();
    // The argument (0, 1 or 2) picks the page; showCurrentPage then makes the view show it before
    // painting.
    model.getGeneratorModel().setPageIndex ((int)state.range (0));
    view.showCurrentPage();
    juce::Image image (juce::Image::ARGB, full.getWidth(), full.getHeight(), true);
    for (auto _ : state)
    {
        // Only the Graphics is remade each round; the image is allocated once, outside the timing.
        juce::Graphics g (image);
        full.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (BM_PagePaint)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
/** The window opened with the sequencer screens bound at once (as if shown), against the lazy
    opening above that builds nothing of them. */
void BM_EditorOpenWarmWithBoundScreens (benchmark::State& state)
{
    OmnivexAudioProcessor processor;
    processor.getPluginModel().getGeneratorModel().stopGeneration();
    openAndPaint (processor);
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& full =
            dynamic_cast<FullScreenComponent&> (dynamic_cast<OmnivexAudioProcessorEditor&> (*editor).getFullScreenComponent());
        // Binds the main screen now, which the lazy opening skips, so both the binding and
        // painting the bound screens are timed.
        full.getMainScreen().bind();
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (BM_EditorOpenWarmWithBoundScreens)->Unit (benchmark::kMillisecond);
} // namespace
