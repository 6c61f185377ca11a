#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"
#include "ui/GeneratorMainComponent.h"
#include "ui/PatchComponent.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int pageWidth = 891; // the default editor less the scroll bar
constexpr int viewHeight = 510;

/** The patches page over the factory library with the tiles of the first window generated and
    the first patch active, as after the user confirmed the chords. */
struct PatchesPage
{
    PatchesPage()
    {
        auto& chords = generator.getChordProgressionModel();
        chords.setExampleProgression();
        generator.resetGeneratedState();
        const auto patches = generator.getPatches();
        for (int i = 0; i < juce::jmin (8, patches.size()); ++i)
            generator.generatePatch (*patches[i], chords.getCurrentSequence(), chords.getCurrentNotes());
        if (! patches.isEmpty())
            generator.setActivePatchModel (patches[0]);

        page = std::make_unique<GeneratorMainComponent> (model);
        page->setSize (pageWidth, juce::jmax (viewHeight, 17 + 95 * generator.getAvailablePatches().size()));
        page->setViewArea (0, 660);
        page->updateShowingFlags();
        for (auto* tile : page->getTiles())
            tile->updateState();
    }

    ~PatchesPage()
    {
        page.reset();
        // What the page asked for is not wanted any more.
        generator.stopGeneration();
    }

    PluginModel model;
    GeneratorModel& generator = model.getGeneratorModel();
    std::unique_ptr<GeneratorMainComponent> page;
};

/** Paints the visible window of the page (the top 891 × 510: six tiles with their notes pictures,
    names and tags) into an image, over an opaque background as the generator view paints it. */
void BM_PatchesPagePaint (benchmark::State& state)
{
    PatchesPage p;
    juce::Image image (juce::Image::ARGB, pageWidth, viewHeight, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF202020));
        p.page->paintEntireComponent (g, false);
    }
    int visible = 0;
    for (auto* tile : p.page->getTiles())
        visible += tile->getBounds().intersects (juce::Rectangle<int> (0, 0, pageWidth, viewHeight)) ? 1 : 0;
    state.counters["tiles"] = visible;
    image.getPixelAt (0, 0);
}
BENCHMARK (BM_PatchesPagePaint)->Unit (benchmark::kMillisecond);

/** As above, right after new parts arrived for the six tiles: each draws its notes picture once. */
void BM_PatchesPagePaintNewParts (benchmark::State& state)
{
    PatchesPage p;
    juce::Image image (juce::Image::ARGB, pageWidth, viewHeight, true);
    const auto patches = p.generator.getPatches();
    std::vector<juce::MidiFile> parts;
    for (int i = 0; i < juce::jmin (6, patches.size()); ++i)
        parts.push_back (patches[i]->getMidiFile());
    for (auto _ : state)
    {
        state.PauseTiming();
        for (size_t i = 0; i < parts.size(); ++i)
            patches[(int)i]->setMidiFile (parts[i]);
        state.ResumeTiming();
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF202020));
        p.page->paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_PatchesPagePaintNewParts)->Unit (benchmark::kMillisecond);

/** One scroll event on a page of 500 tiles: the new view area and the showing flags, with the
    request for a pass; the view moves 40 pixels per event, down the page and back. */
void BM_PatchesPageScroll (benchmark::State& state)
{
    PluginModel model;
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    juce::String library;
    for (int i = 0; i < 500; ++i)
        library << "Name: Patch " << i << "\nTags: Bass,Arp\nNumberOfBeats: 8\nPage 1:\n"
                << "IfEventChordChange_(0, 1, 0): Action noOperation\n---\n";
    generator.loadPatchLibraryFromText (library);
    generator.resetGeneratedState();

    GeneratorMainComponent page (model);
    const int height = 17 + 95 * generator.getNumPatches();
    page.setSize (pageWidth, height);
    int top = 0, step = 40;
    for (auto _ : state)
    {
        top += step;
        if (top < 0 || top > height - 660)
        {
            step = -step;
            top += 2 * step;
        }
        page.setViewArea (top, 660);
        page.updateShowingFlags();
    }
    state.counters["tiles"] = (double)page.getTiles().size();
    generator.stopGeneration();
    // The flag messages of the events are delivered before the page goes.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
BENCHMARK (BM_PatchesPageScroll)->Unit (benchmark::kMicrosecond);

/** A click on a tile until its part is handed to the host's loop (published for the audio
    thread), alternating between two generated tiles. */
void BM_ClickToHandOver (benchmark::State& state)
{
    PatchesPage p;
    auto& first = *p.page->getTiles()[1];
    auto& second = *p.page->getTiles()[2];
    const juce::Point<float> position (100.0f, 20.0f);
    const auto now = juce::Time::getCurrentTime();
    const auto click = [&] (juce::Component& tile)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tile, &tile, now,
                                 position, now, 1, false);
    };
    const auto clickFirst = click (first);
    const auto clickSecond = click (second);
    bool toggle = false;
    for (auto _ : state)
    {
        toggle = ! toggle;
        if (toggle)
            first.mouseDown (clickFirst);
        else
            second.mouseDown (clickSecond);
    }
    if (p.generator.getActivePatch() != (toggle ? &first.getPatch() : &second.getPatch()))
        state.SkipWithError ("the click did not make the tile active");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
BENCHMARK (BM_ClickToHandOver)->Unit (benchmark::kMicrosecond);
} // namespace
