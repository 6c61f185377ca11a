// What the look for factory files written twice over costs an instance at its start, over the
// installed factory content (the page cache warm, as at any start but the machine's first), and
// what a repair of the piano costs.
#include "base/EmbeddedResources.h"
#include "core/VersionManager.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
/** The factory content installed into a folder of its own, with the marker. */
struct InstalledContent
{
    InstalledContent()
    {
        root = TestHome::folder().getNonexistentChildFile ("bench-factory", "");
        VersionManager (root, nullptr).extractFactoryContentIfNeeded (true);
        int size = 0;
        data = getEmbeddedResource ("factorydataCorvalis_zip", size);
        bytes = static_cast<size_t> (juce::jmax (0, size));
        piano = root.getChildFile ("data/sounds/Grand Piano.sf3");
        piano.loadFileAsData (pianoBytes);
    }
    ~InstalledContent() { root.deleteRecursively(); }

    bool isInstalled() const { return data != nullptr && ! pianoBytes.isEmpty(); }

    /** The piano as its entry, then other bytes of the same length. */
    void writePiano (const juce::MemoryBlock& secondHalf) const
    {
        auto doubled = pianoBytes;
        doubled.append (secondHalf.getData(), secondHalf.getSize());
        piano.replaceWithData (doubled.getData(), doubled.getSize());
    }

    juce::File root, piano;
    const void* data = nullptr;
    size_t bytes = 0;
    juce::MemoryBlock pianoBytes;
};

/** The whole look, as the repair makes it under the lock: the archive's directory, then a stat
    for each of its files. */
void BM_FactoryLookForDoubledFiles (benchmark::State& state)
{
    const InstalledContent content;
    if (! content.isInstalled())
    {
        state.SkipWithError ("the factory content was not installed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize (VersionManager::findDoubledFiles (content.data, content.bytes, content.root));
}
BENCHMARK (BM_FactoryLookForDoubledFiles)->Unit (benchmark::kMicrosecond);

/** What an instance's start adds, with nothing to repair: the marker and a stat for each file of
    the archive (whose directory the process reads once, outside the timing). */
void BM_FactoryRepairCheckAtStart (benchmark::State& state)
{
    const InstalledContent content;
    if (! content.isInstalled())
    {
        state.SkipWithError ("the factory content was not installed");
        return;
    }
    VersionManager manager (content.root, nullptr);
    manager.repairFactoryContentIfNeeded();
    for (auto _ : state)
        benchmark::DoNotOptimize (manager.repairFactoryContentIfNeeded());
}
BENCHMARK (BM_FactoryRepairCheckAtStart)->Unit (benchmark::kMicrosecond);

/** The dearest look that repairs nothing: a piano of twice its size whose second half is another
    copy of something else, read and compared. */
void BM_FactoryLookAtAPianoOfTwiceItsSize (benchmark::State& state)
{
    const InstalledContent content;
    if (! content.isInstalled())
    {
        state.SkipWithError ("the factory content was not installed");
        return;
    }
    juce::MemoryBlock other (content.pianoBytes.getSize());
    juce::Random (3).fillBitsRandomly (other.getData(), other.getSize());
    content.writePiano (other);
    for (auto _ : state)
        benchmark::DoNotOptimize (VersionManager::findDoubledFiles (content.data, content.bytes, content.root));
}
BENCHMARK (BM_FactoryLookAtAPianoOfTwiceItsSize)->Unit (benchmark::kMillisecond);

/** A start that finds the piano written twice over and rewrites it. */
void BM_FactoryRepairOfThePiano (benchmark::State& state)
{
    const InstalledContent content;
    if (! content.isInstalled())
    {
        state.SkipWithError ("the factory content was not installed");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        content.writePiano (content.pianoBytes);
        state.ResumeTiming();
        VersionManager manager (content.root, nullptr);
        if (manager.repairFactoryContentIfNeeded() != VersionManager::Repair::done)
            state.SkipWithError ("the piano was not repaired");
    }
}
BENCHMARK (BM_FactoryRepairOfThePiano)->Unit (benchmark::kMillisecond);
} // namespace
