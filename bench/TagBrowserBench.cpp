#include "storage/TagBrowserDataModel.h"
#include "support/PresetTree.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>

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

namespace
{
/** A presets folder whose tag cache names 20,000 presets with their tags, written once. */
juce::File folderWithLargeTagCache()
{
    const auto folder = TestHome::folder().getChildFile ("bench-large-cache/presets");
    const auto cacheFile = folder.getChildFile (TagBrowserDataModel::cacheFileName);
    if (! cacheFile.existsAsFile())
    {
        folder.createDirectory();
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<files>\r\n";
        for (int i = 0; i < 20000; ++i)
            text << "  <file fileName=\"Pack " << (i % 50) << "/Preset " << i << ".pge\" hashData=\"5 Mar 2024 14:03:07\""
                 << " tags=\"Trigger:" << (i % 3 == 0 ? "Single notes" : "Chords (Sequence)")
                 << ",Rhythm:Contains strum,Package:Pack " << (i % 50) << ",Notes:" << (i % 16) << "\"/>\r\n";
        text << "</files>\r\n";
        cacheFile.replaceWithData (text.getData(), text.getDataSize());
    }
    return folder;
}

/** A new tag browser model over a presets folder with a tag cache of 20,000 entries: what every new
    instance of a user with a big preset library makes. The time is the construction's; read_ms is
    how long the cache's entries take to come in on the message thread. */
void BM_ConstructTagBrowserWith20000CachedPresets (benchmark::State& state)
{
    const auto folder = folderWithLargeTagCache();
    double reading = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto model = std::make_unique<TagBrowserDataModel> (folder, "*.pge", "newPresetSelected", nullptr);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        if (! pumpMessagesUntil ([&] { return model->getCache().size() == 20000; }, 60000))
            state.SkipWithError ("the cache's entries did not come in");
        reading += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        model.reset();
    }
    state.counters["read_ms"] = benchmark::Counter (reading * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_ConstructTagBrowserWith20000CachedPresets)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
