#include "storage/TagBrowserDataModel.h"
#include "support/PresetTree.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
/** A presets folder of 1,000 generated presets, written once per process. */
struct ThousandPresets
{
    ThousandPresets()
    {
        folder.deleteRecursively();
        folder.createDirectory();
        PresetTree::write (loadSave, folder, 1000);
    }

    NullSettingsHost settings;
    LoadSave loadSave{ settings, "Dawnhollow", "1.0" };
    juce::File folder = TestHome::folder().getChildFile ("bench-presets/presets");

    static ThousandPresets& get()
    {
        static ThousandPresets tree;
        return tree;
    }
};

/** Every preset analysed: no cache file. */
void BM_RescanThousandPresetsCold (benchmark::State& state)
{
    auto& tree = ThousandPresets::get();
    for (auto _ : state)
    {
        state.PauseTiming();
        tree.folder.getChildFile (TagBrowserDataModel::cacheFileName).deleteFile();
        TagBrowserDataModel model (tree.folder, "*.pge", "newPresetSelected", &tree.loadSave);
        state.ResumeTiming();
        benchmark::DoNotOptimize (model.rescan());
    }
}
BENCHMARK (BM_RescanThousandPresetsCold)->Unit (benchmark::kMillisecond)->Iterations (3);

/** Nothing changed since the cache was written: one walk and one stamp per file. */
void BM_RescanThousandPresetsWarm (benchmark::State& state)
{
    auto& tree = ThousandPresets::get();
    TagBrowserDataModel model (tree.folder, "*.pge", "newPresetSelected", &tree.loadSave);
    model.rescan();
    for (auto _ : state)
        benchmark::DoNotOptimize (model.rescan());
}
BENCHMARK (BM_RescanThousandPresetsWarm)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
/** A chain of folders depth deep below an empty presets folder, one preset at its bottom. */
juce::File deepChain (int depth)
{
    const auto root = TestHome::folder().getChildFile ("bench-deep-" + juce::String (depth) + "/presets");
    if (! root.isDirectory())
    {
        auto folder = root;
        for (int i = 0; i < depth; ++i)
            folder = folder.getChildFile ("d");
        folder.createDirectory();
        folder.getChildFile ("p.pge").replaceWithText ("<page/>");
    }
    return root;
}

/** The walk of the scan through folders nested depth deep: bounded in depth, each folder's real
    path taken once. */
void BM_FindPresetFilesInDeepFolders (benchmark::State& state)
{
    const auto root = deepChain ((int)state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (TagBrowserDataModel::findPresetFiles (root, "*.pge"));
}
BENCHMARK (BM_FindPresetFilesInDeepFolders)->Arg (1)->Arg (16)->Arg (800)->Unit (benchmark::kMillisecond);
} // namespace
