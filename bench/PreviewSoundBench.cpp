// The preview sound: the cost of a block through the preview path next to FluidSynth alone,
// and block times while another thread switches SoundFonts.
#include "core/SynthAudioSource.h"
#include "support/SoundFontFixture.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <time.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int notes[] = { 48, 52, 55, 60, 64, 67, 71, 74 };

/** CPU time of the calling thread: what the block cost, without time the thread was preempted. */
double threadCpuNs()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) * 1.0e9 + static_cast<double> (t.tv_nsec);
}

struct SoundFolder
{
    SoundFolder()
    {
        folder = TestHome::folder().getNonexistentChildFile ("bench-sounds", "");
        writeSineSoundFont (folder.getChildFile ("Grand Piano.sf2"));
        writeSineSoundFont (folder.getChildFile ("Strings.sf2"), 57);
    }
    ~SoundFolder() { folder.deleteRecursively(); }
    juce::File folder;
};

/** The preview path with the SoundFont sound and eight notes held. */
struct Preview
{
    explicit Preview (const SoundFolder& sounds)
        : source (sounds.folder, juce::File())
    {
        source.prepareToPlay (blockSize, rate);
        source.setSoundType (SynthAudioSource::soundFontSound);
        for (const auto note : notes)
            source.addMessageToQueue (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);
        render();
    }
    void render() { source.renderBlock (buffer, 0, blockSize); }

    SynthAudioSource source;
    juce::AudioBuffer<float> buffer{ 2, blockSize };
};

/** FluidSynth on its own with the same SoundFont, settings and notes. */
struct FluidAlone
{
    explicit FluidAlone (const SoundFolder& sounds)
    {
        fluid_settings_setint (settings, "synth.reverb.active", 0);
        fluid_settings_setint (settings, "synth.chorus.active", 0);
        fluid_settings_setnum (settings, "synth.sample-rate", rate);
        fluid_synth_sfload (synth, sounds.folder.getChildFile ("Grand Piano.sf2").getFullPathName().toRawUTF8(), 1);
        fluid_synth_set_gain (synth, 1.0f);
        for (const auto note : notes)
            fluid_synth_noteon (synth, 1, note, 100);
        render();
    }
    ~FluidAlone()
    {
        delete_fluid_synth (synth);
        delete_fluid_settings (settings);
    }
    void render()
    {
        fluid_synth_write_float (synth, blockSize, buffer.getWritePointer (0), 0, 1, buffer.getWritePointer (1), 0, 1);
    }

    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth (settings);
    juce::AudioBuffer<float> buffer{ 2, blockSize };
};

void BM_PreviewBlock8Notes (benchmark::State& state)
{
    SoundFolder sounds;
    Preview preview (sounds);
    for (auto _ : state)
    {
        preview.render();
        benchmark::DoNotOptimize (preview.buffer.getReadPointer (0)[100]);
    }
}
BENCHMARK (BM_PreviewBlock8Notes);

void BM_FluidSynthAloneBlock8Notes (benchmark::State& state)
{
    SoundFolder sounds;
    FluidAlone fluid (sounds);
    for (auto _ : state)
    {
        fluid.render();
        benchmark::DoNotOptimize (fluid.buffer.getReadPointer (0)[100]);
    }
}
BENCHMARK (BM_FluidSynthAloneBlock8Notes);

/** Both in one run, block for block, so that the ratio is not skewed by drift. */
void BM_PreviewOverFluidSynthRatio (benchmark::State& state)
{
    SoundFolder sounds;
    Preview preview (sounds);
    FluidAlone fluid (sounds);
    double previewTime = 0.0, fluidTime = 0.0;

    for (auto _ : state)
    {
        const auto t0 = threadCpuNs();
        preview.render();
        const auto t1 = threadCpuNs();
        fluid.render();
        const auto t2 = threadCpuNs();
        previewTime += t1 - t0;
        fluidTime += t2 - t1;
        benchmark::DoNotOptimize (preview.buffer.getReadPointer (0)[100] + fluid.buffer.getReadPointer (0)[100]);
    }

    const auto n = static_cast<double> (state.iterations());
    state.counters["preview_cpu_ns"] = previewTime / n;
    state.counters["fluidsynth_cpu_ns"] = fluidTime / n;
    state.counters["ratio"] = previewTime / fluidTime;
}
BENCHMARK (BM_PreviewOverFluidSynthRatio)->Iterations (20000);

/** Blocks rendered while another thread switches between two SoundFonts 100 times
    (argument 1), or as often without any switch (argument 0), for comparison. */
void BM_BlockTimesWhileSwitchingSoundFonts (benchmark::State& state)
{
    const bool switching = state.range (0) != 0;
    SoundFolder sounds;
    using Clock = std::chrono::steady_clock;

    for (auto _ : state)
    {
        Preview preview (sounds);
        std::vector<double> blockNs, blockCpuNs;
        blockNs.reserve (100000);
        blockCpuNs.reserve (100000);
        std::atomic<bool> done{ false };

        std::thread switcher (
            [&]
            {
                for (int i = 0; i < 100; ++i)
                {
                    if (switching)
                        preview.source.setSoundName (i % 2 == 0 ? "Strings" : "Grand Piano");
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
                done = true;
            });

        int block = 0;
        while (! done.load() || block < 200)
        {
            // A few notes come and go so that the renderer always has work.
            if (block % 8 == 0)
                preview.source.addMessageToQueue (juce::MidiMessage::noteOn (1, notes[block / 8 % 8], (juce::uint8)100), 17);
            const auto c0 = threadCpuNs();
            const auto t0 = Clock::now();
            preview.render();
            blockNs.push_back (std::chrono::duration<double, std::nano> (Clock::now() - t0).count());
            blockCpuNs.push_back (threadCpuNs() - c0);
            ++block;
        }
        switcher.join();

        // Wall-clock times include preemption by the system; thread CPU times do not.
        std::sort (blockNs.begin(), blockNs.end());
        std::sort (blockCpuNs.begin(), blockCpuNs.end());
        const auto median = blockNs[blockNs.size() / 2];
        const auto cpuMedian = blockCpuNs[blockCpuNs.size() / 2];
        state.counters["blocks"] = static_cast<double> (blockNs.size());
        state.counters["median_ns"] = median;
        state.counters["p99_ns"] = blockNs[blockNs.size() * 99 / 100];
        state.counters["max_ns"] = blockNs.back();
        state.counters["max_over_median"] = blockNs.back() / median;
        state.counters["cpu_median_ns"] = cpuMedian;
        state.counters["cpu_p999_ns"] = blockCpuNs[blockCpuNs.size() * 999 / 1000];
        state.counters["cpu_max_ns"] = blockCpuNs.back();
        state.counters["cpu_max_over_median"] = blockCpuNs.back() / cpuMedian;
    }
}
BENCHMARK (BM_BlockTimesWhileSwitchingSoundFonts)->Arg (1)->Arg (0)->Iterations (1)->Repetitions (5);
} // namespace
