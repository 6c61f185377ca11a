// Counts heap allocations made on the audio thread inside processBlock, with the global
// allocator replaced for this test program. Outside sanitizer builds the C allocator is
// replaced as well, so that allocations inside FluidSynth (a C library) are counted too.
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "generation/GeneratorModel.h"
#include "support/SoundFontFixture.h"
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

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)
{
    if (armed)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    if (armed)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    if (armed)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    return __libc_realloc (p, size);
}

void free (void* p)
{
    if (p != nullptr && armed)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    __libc_free (p);
}
}
#endif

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

TEST (AudioThread, PreviewSoundsAllocateNothingWhileSoundFontsSwitch)
{
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    // The C allocator is counted too.
    allocationsWhileArmed = 0;
    armed = true;
    void* volatile probe = std::malloc (16);
    std::free (probe);
    armed = false;
    ASSERT_EQ (allocationsWhileArmed.exchange (0), 2);
#endif

    // Two SoundFonts in the user's sound folder before the instance looks for them.
    const auto sounds = userDataFolder ("Corvalis", false).getChildFile ("data").getChildFile ("sounds");
    ASSERT_TRUE (writeSineSoundFont (sounds.getChildFile ("Grand Piano.sf2")));
    ASSERT_TRUE (writeSineSoundFont (sounds.getChildFile ("Strings.sf2"), 57));

    OmnivexAudioProcessor processor;
    auto& preview = processor.getPluginModel().getSynthAudioSource();
    ASSERT_EQ (preview.getSoundType(), SynthAudioSource::soundFontSound);

    MovingPlayHead playHead;
    playHead.info.setBpm (140.0);
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    auto& generator = processor.getPluginModel().getGeneratorModel();
    generator.setMidiFileForDawPlay ({ 384, "Grand Piano", loopNumber (1) }, 1.0f);

    // The generation thread hands over new sequences with other sounds, now and then the sine.
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (int i = 0; ! done.load(); ++i)
        {
            if (i % 7 == 6)
                preview.setSoundType (i % 14 == 6 ? SynthAudioSource::sineSound : SynthAudioSource::soundFontSound);
            generator.setMidiFileForDawPlay ({ 384, i % 2 == 0 ? "Strings" : "wkq_Grand Piano", loopNumber (i) }, 0.8f);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);
    double ppq = 0.0;
    float loudest = 0.0f;

    for (int block = 0; block < 4000; ++block)
    {
        playHead.info.setPpqPosition (ppq);
        midi.clear();

        armed = true;
        processor.processBlock (buffer, midi);
        armed = false;

        loudest = std::max (loudest, buffer.getMagnitude (0, 512));
        ppq += 512.0 * 140.0 / 60.0 / 48000.0;
    }

    done = true;
    writer.join();
    processor.setPlayHead (nullptr);
    sounds.deleteRecursively();

    EXPECT_GT (loudest, 0.05f);
    EXPECT_EQ (allocationsWhileArmed.load(), 0);
}
