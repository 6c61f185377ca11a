/*
 * Times the processor's MIDI path for 512-sample blocks at 48 kHz, with a fixed play head at 120
 * bpm over a dense loop, and separately the cost of handing that loop to a player.
 */
#include "core/OmnivexAudioProcessor.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

/** Sixteen notes a beat over four bars, on several notes at once. */
juce::MidiFile denseLoop()
{
    std::vector<TestNote> notes;
    // A note every 6 ticks over 1536 ticks gives 256 notes, pitches cycling 48 to 71: tick 144 is
    // index 24, pitch 48 again.
    for (int tick = 0; tick < 4 * 384; tick += 6)
        notes.push_back ({ 48 + (tick / 6) % 24, tick, tick + 5 });
    return makeMidiFile (notes);
}

void BM_ProcessBlockDenseLoopMidiOnly (benchmark::State& state)
{
    OmnivexAudioProcessor processor;
    FixedPlayHead playHead;
    playHead.info.setBpm (120.0);
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);
    // The MIDI path alone: the preview sound is off (its cost is measured with the preview).
    processor.getPluginModel().getSynthAudioSource().setSoundType (0);
    processor.getPluginModel().getGeneratorModel().getDawSyncedMidiFilePlayer().setLoopSequence (4 * 384, denseLoop());

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Reserving space up front means events added in the timed loop need not grow the buffer.
    midi.ensureSize (64 * 1024);
    double ppq = 0.0;

    for (auto _ : state)
    {
        playHead.info.setPpqPosition (ppq);
        midi.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (midi.getNumEvents());
        // At 120 bpm a second is two quarter notes, so each block advances 1024 / 48000 ≈ 0.0213.
        ppq += 512.0 * 2.0 / 48000.0;
    }
    // Detached before the local play head is destroyed.
    processor.setPlayHead (nullptr);
}
BENCHMARK (BM_ProcessBlockDenseLoopMidiOnly);

void BM_PlayerHandOver (benchmark::State& state)
{
    DawSyncedMidiFilePlayer player;
    const auto loop = denseLoop();
    for (auto _ : state)
        player.setLoopSequence (4 * 384, loop);
}
BENCHMARK (BM_PlayerHandOver);
} // namespace
