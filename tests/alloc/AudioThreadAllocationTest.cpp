// Counts heap allocations made on the audio thread inside processBlock, with the global
// allocator replaced for this test program.
#include "core/OmnivexAudioProcessor.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
thread_local bool armed = false;
std::atomic<long> allocationsWhileArmed { 0 };

void* countedAlloc (std::size_t size)
{
    if (armed)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAlloc (std::size_t size, std::align_val_t alignment)
{
    if (armed)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    const auto a = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

void countedFree (void* p) noexcept
{
    if (p != nullptr && armed)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return countedAlloc (size); }
void* operator new[] (std::size_t size) { return countedAlloc (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAlloc (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAlloc (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return countedAlignedAlloc (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedAlignedAlloc (size, a); }
void operator delete (void* p) noexcept { countedFree (p); }
void operator delete[] (void* p) noexcept { countedFree (p); }
void operator delete (void* p, std::size_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { countedFree (p); }
void operator delete (void* p, std::align_val_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { countedFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { countedFree (p); }

namespace
{
class MovingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

juce::MidiFile loopNumber (int i)
{
    std::vector<TestNote> notes;
    for (int tick = 0; tick < 384 * (1 + i % 3); tick += 6 + i % 5)
        notes.push_back ({ 40 + (tick + i) % 40, tick, tick + 5 });
    return makeMidiFile (notes);
}
} // namespace

TEST (AudioThread, ProcessBlockAllocatesNothingWhileLoopsAreHandedOver)
{
    OmnivexAudioProcessor processor;
    MovingPlayHead playHead;
    playHead.info.setBpm (174.0);
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 256);

    auto& player = processor.getPluginModel().getGeneratorModel().getDawSyncedMidiFilePlayer();
    player.setLoopSequence (384, loopNumber (0));

    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (int i = 1; ! done.load(); ++i)
            player.setLoopSequence (i % 2 == 0 ? -1 : 384, loopNumber (i));
    });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);
    double ppq = 0.0;
    int notesSent = 0;

    for (int block = 0; block < 10000; ++block)
    {
        // Stop for a while now and then, and loop back, as a user does.
        playHead.info.setIsPlaying (block % 1000 < 900);
        if (block % 2500 == 2499)
            ppq = 0.0;
        playHead.info.setPpqPosition (ppq);
        midi.clear();

        armed = true;
        processor.processBlock (buffer, midi);
        armed = false;

        notesSent += midi.getNumEvents();
        ppq += 256.0 * 174.0 / 60.0 / 48000.0;
    }

    done = true;
    writer.join();
    processor.setPlayHead (nullptr);

    EXPECT_GT (notesSent, 1000);
    EXPECT_EQ (allocationsWhileArmed.load(), 0);
}
