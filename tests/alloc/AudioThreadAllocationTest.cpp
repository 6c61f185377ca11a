// Counts heap allocations made on the audio thread inside processBlock, with the global
// allocator replaced for this test program. Outside sanitizer builds the C allocator is
// replaced as well, so that allocations inside FluidSynth (a C library) are counted too, and
// so is every lock the audio thread takes or waits on: mutexes (plain, timed, clocked),
// read-write and spin locks, semaphores, condition variables and futex waits made through
// syscall().
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "generation/GeneratorModel.h"
#include "support/SoundFontFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <functional>
#include <linux/futex.h>
#include <map>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Thread-local, so only the thread that arms it around processBlock is counted; the writer threads
// of these tests are never counted.
thread_local bool armed = false;
// Relaxed atomics: only the totals matter, and they are read after the armed thread has stopped.
std::atomic<long> allocationsWhileArmed{ 0 };
std::atomic<long> locksWhileArmed{ 0 };

// A zero-byte request takes one byte, so new still returns a distinct non-null pointer, and a
// failed malloc throws bad_alloc as a throwing new must. Outside sanitizer builds std::malloc
// lands in the replacement malloc below, so one armed new counts twice; the checks only compare
// with zero.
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
    // The alignment is raised to at least a pointer's size and the size rounded up to a multiple
    // of it, as aligned_alloc asks; e.g. 40 bytes at 64 become 64, 100 bytes at 16 become 112.
    const auto a = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

// A release counts as one more allocator call; a null pointer, which frees nothing, is not
// counted.
void countedFree (void* p) noexcept
{
    if (p != nullptr && armed)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    std::free (p);
}
} // namespace

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// Sanitizer builds bring their own malloc, so the C allocator is replaced only outside them; each
// replacement counts and forwards to the C library's own exported entry point, which needs no
// lookup by name.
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

    // Freeing null is not counted, as in countedFree.
    void free (void* p)
    {
        if (p != nullptr && armed)
            allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
        __libc_free (p);
    }

    // The aligned family, which the C++ aligned operators and some C libraries reach directly.
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);

    void* memalign (std::size_t alignment, std::size_t size)
    {
        if (armed)
            allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
        return __libc_memalign (alignment, size);
    }

    // aligned_alloc forwards to the same memalign entry point that memalign uses.
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        if (armed)
            allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
        return __libc_memalign (alignment, size);
    }

    // The call is counted before the check, so even a rejected request adds one. The alignment
    // must be a power of two no smaller than a pointer; e.g. 24 gives 24 & 23 = 16, not zero, so
    // EINVAL. On failure *result is left untouched.
    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (armed)
            allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    void* valloc (std::size_t size)
    {
        if (armed)
            allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
        return __libc_valloc (size);
    }

    void* pvalloc (std::size_t size)
    {
        if (armed)
            allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
        return __libc_pvalloc (size);
    }

    // Internal to this file despite the C linkage block; every lock wrapper below calls it first.
    static void countLock()
    {
        if (armed)
            locksWhileArmed.fetch_add (1, std::memory_order_relaxed);
    }
}

// Every lock and wait (plain, timed, clocked and spin locks, read-write locks, semaphores,
// condition waits and futex waits made through syscall()) is counted, then passed on to the next
// definition, the C library's, looked up by name: an alias bound at link time is lost to
// link-time optimisation.
namespace
{
// Each enumerator indexes both nextFunctionNames and nextFunctions, so the two lists must keep the
// same order; numNextFunctions sizes both.
enum NextFunction
{
    mutexLock,
    mutexTryLock,
    readLock,
    writeLock,
    tryReadLock,
    tryWriteLock,
    mutexTimedLock,
    mutexClockLock,
    spinLock,
    spinTryLock,
    readTimedLock,
    writeTimedLock,
    readClockLock,
    writeClockLock,
    semWait,
    semTryWait,
    semTimedWait,
    semClockWait,
    condWait,
    condTimedWait,
    condClockWait,
    syscallFunction,
    numNextFunctions
};

const char* const nextFunctionNames[numNextFunctions] = {
    "pthread_mutex_lock",
    "pthread_mutex_trylock",
    "pthread_rwlock_rdlock",
    "pthread_rwlock_wrlock",
    "pthread_rwlock_tryrdlock",
    "pthread_rwlock_trywrlock",
    "pthread_mutex_timedlock",
    "pthread_mutex_clocklock",
    "pthread_spin_lock",
    "pthread_spin_trylock",
    "pthread_rwlock_timedrdlock",
    "pthread_rwlock_timedwrlock",
    "pthread_rwlock_clockrdlock",
    "pthread_rwlock_clockwrlock",
    "sem_wait",
    "sem_trywait",
    "sem_timedwait",
    "sem_clockwait",
    "pthread_cond_wait",
    "pthread_cond_timedwait",
    "pthread_cond_clockwait",
    "syscall",
};

// Plain atomics, no function statics: a static's guard may itself wait through syscall().
std::atomic<void*> nextFunctions[numNextFunctions];

// RTLD_NEXT finds the next definition after this program's own, the C library's, so each wrapper
// reaches the real function rather than itself.
void resolveNextFunctions()
{
    for (int i = 0; i < numNextFunctions; ++i)
        nextFunctions[i].store (dlsym (RTLD_NEXT, nextFunctionNames[i]), std::memory_order_relaxed);
}

// Resolved before main, so that no armed thread ever looks a name up.
[[maybe_unused]] const bool nextFunctionsResolved = (resolveNextFunctions(), true);

// A lock taken during static initialization before this file's initializer has run finds null here
// and looks the name up at that moment.
template <typename Function> Function next (NextFunction which)
{
    auto* f = nextFunctions[which].load (std::memory_order_relaxed);
    if (f == nullptr)
    {
        f = dlsym (RTLD_NEXT, nextFunctionNames[which]);
        nextFunctions[which].store (f, std::memory_order_relaxed);
    }
    return reinterpret_cast<Function> (f);
}

// Only futex calls that wait or take a lock count; FUTEX_CMD_MASK strips the private and clock
// flags, so FUTEX_WAIT_PRIVATE counts as FUTEX_WAIT while FUTEX_WAKE_PRIVATE does not.
bool isFutexWait (long number, long operation)
{
    if (number != SYS_futex)
        return false;
    switch (operation & FUTEX_CMD_MASK)
    {
        case FUTEX_WAIT:
        case FUTEX_WAIT_BITSET:
        case FUTEX_LOCK_PI:
        case FUTEX_TRYLOCK_PI:
        case FUTEX_WAIT_REQUEUE_PI:
            return true;
        default:
            return false;
    }
}
} // namespace

extern "C"
{
    // Each wrapper counts first and then forwards its arguments unchanged, so the lock behaves as
    // before and its return value passes through.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        countLock();
        return next<int (*) (pthread_mutex_t*)> (mutexLock) (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        countLock();
        return next<int (*) (pthread_mutex_t*)> (mutexTryLock) (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        countLock();
        return next<int (*) (pthread_rwlock_t*)> (readLock) (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        countLock();
        return next<int (*) (pthread_rwlock_t*)> (writeLock) (lock);
    }

    int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock)
    {
        countLock();
        return next<int (*) (pthread_rwlock_t*)> (tryReadLock) (lock);
    }

    int pthread_rwlock_trywrlock (pthread_rwlock_t* lock)
    {
        countLock();
        return next<int (*) (pthread_rwlock_t*)> (tryWriteLock) (lock);
    }
    int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until) noexcept
    {
        countLock();
        return next<int (*) (pthread_mutex_t*, const struct timespec*)> (mutexTimedLock) (mutex, until);
    }

    int pthread_mutex_clocklock (pthread_mutex_t* mutex, clockid_t clock, const struct timespec* until) noexcept
    {
        countLock();
        return next<int (*) (pthread_mutex_t*, clockid_t, const struct timespec*)> (mutexClockLock) (mutex, clock, until);
    }

    int pthread_spin_lock (pthread_spinlock_t* lock) noexcept
    {
        countLock();
        return next<int (*) (pthread_spinlock_t*)> (spinLock) (lock);
    }

    int pthread_spin_trylock (pthread_spinlock_t* lock) noexcept
    {
        countLock();
        return next<int (*) (pthread_spinlock_t*)> (spinTryLock) (lock);
    }

    int pthread_rwlock_timedrdlock (pthread_rwlock_t* lock, const struct timespec* until) noexcept
    {
        countLock();
        return next<int (*) (pthread_rwlock_t*, const struct timespec*)> (readTimedLock) (lock, until);
    }

    int pthread_rwlock_timedwrlock (pthread_rwlock_t* lock, const struct timespec* until) noexcept
    {
        countLock();
        return next<int (*) (pthread_rwlock_t*, const struct timespec*)> (writeTimedLock) (lock, until);
    }

    int pthread_rwlock_clockrdlock (pthread_rwlock_t* lock, clockid_t clock, const struct timespec* until) noexcept
    {
        countLock();
        return next<int (*) (pthread_rwlock_t*, clockid_t, const struct timespec*)> (readClockLock) (lock, clock, until);
    }

    int pthread_rwlock_clockwrlock (pthread_rwlock_t* lock, clockid_t clock, const struct timespec* until) noexcept
    {
        countLock();
        return next<int (*) (pthread_rwlock_t*, clockid_t, const struct timespec*)> (writeClockLock) (lock, clock, until);
    }

    int sem_wait (sem_t* semaphore)
    {
        countLock();
        return next<int (*) (sem_t*)> (semWait) (semaphore);
    }

    int sem_trywait (sem_t* semaphore) noexcept
    {
        countLock();
        return next<int (*) (sem_t*)> (semTryWait) (semaphore);
    }

    int sem_timedwait (sem_t* semaphore, const struct timespec* until)
    {
        countLock();
        return next<int (*) (sem_t*, const struct timespec*)> (semTimedWait) (semaphore, until);
    }

    int sem_clockwait (sem_t* semaphore, clockid_t clock, const struct timespec* until)
    {
        countLock();
        return next<int (*) (sem_t*, clockid_t, const struct timespec*)> (semClockWait) (semaphore, clock, until);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        countLock();
        return next<int (*) (pthread_cond_t*, pthread_mutex_t*)> (condWait) (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
    {
        countLock();
        return next<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> (condTimedWait) (condition, mutex,
                                                                                                          until);
    }

    int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const struct timespec* until)
    {
        countLock();
        return next<int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*)> (condClockWait) (
            condition, mutex, clock, until);
    }

    long syscall (long number, ...) noexcept
    {
        // Six argument words, as the kernel takes them; a call with fewer leaves the rest unread by it.
        va_list arguments;
        va_start (arguments, number);
        long words[6];
        for (auto& word : words)
            word = va_arg (arguments, long);
        va_end (arguments);

        // In a futex call the first word is the address and the second the operation, hence
        // words[1].
        if (isFutexWait (number, words[1]))
            countLock();
        // All six words are passed on, so the real syscall sees the same arguments the caller
        // gave.
        return next<long (*) (long, ...)> (syscallFunction) (number, words[0], words[1], words[2], words[3], words[4], words[5]);
    }
}
// Lets the tests below expect zero locks only where the lock wrappers exist.
#define CORVALIS_COUNTS_LOCKS 1
#else
#define CORVALIS_COUNTS_LOCKS 0
#endif

// Every form of new and delete goes through the counting helpers, so any C++ heap traffic on an
// armed thread is seen.
void* operator new (std::size_t size)
{
    return countedAlloc (size);
}
void* operator new[] (std::size_t size)
{
    return countedAlloc (size);
}
// The nothrow forms turn the bad_alloc of countedAlloc into null.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAlloc (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAlloc (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return countedAlignedAlloc (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return countedAlignedAlloc (size, a);
}
void operator delete (void* p) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p) noexcept
{
    countedFree (p);
}
// Sized and aligned deletes ignore the extra arguments: std::free releases memory from both malloc
// and aligned_alloc.
void operator delete (void* p, std::size_t) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    countedFree (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    countedFree (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    countedFree (p);
}

namespace
{
// The tests change info between blocks; getPosition hands its current value to the processor on
// each call.
class MovingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

// Loop i spans 384, 768 or 1152 ticks as i % 3 is 0, 1 or 2, with a note every 6 to 10 ticks from
// tick to tick + 5 on pitches 40 to 79; e.g. i = 0 gives 64 notes up to tick 378, i = 4 gives 77
// notes, one every 10 ticks.
juce::MidiFile loopNumber (int i)
{
    std::vector<TestNote> notes;
    for (int tick = 0; tick < 384 * (1 + i % 3); tick += 6 + i % 5)
        notes.push_back ({ 40 + (tick + i) % 40, tick, tick + 5 });
    return makeMidiFile (notes);
}
} // namespace

#if CORVALIS_COUNTS_LOCKS
// Each case arms the count only around take, so its release is never counted, and expects exactly
// the number of counted calls given in locks.
TEST (AudioThread, LockCountSeesEveryWayOfTakingOrWaitingOnALock)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_rwlock_t rwlock = PTHREAD_RWLOCK_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    pthread_spinlock_t spin;
    ASSERT_EQ (pthread_spin_init (&spin, PTHREAD_PROCESS_PRIVATE), 0);
    sem_t semaphore;
    // Sixteen units, so every semaphore wait succeeds at once.
    ASSERT_EQ (sem_init (&semaphore, 0, 16), 0);
    const timespec past{}; // long gone: a timed wait returns at once
    int futexWord = 0;

    struct Case
    {
        const char* name;
        int locks; // counted for one call
        std::function<void()> take, release;
    };
    const auto unlockMutex = [&] { pthread_mutex_unlock (&mutex); };
    const auto unlockRw = [&] { pthread_rwlock_unlock (&rwlock); };
    const std::vector<Case> cases = {
        { "mutex", 1, [&] { pthread_mutex_lock (&mutex); }, unlockMutex },
        { "mutex trylock", 1, [&] { pthread_mutex_trylock (&mutex); }, unlockMutex },
        { "mutex timedlock", 1, [&] { pthread_mutex_timedlock (&mutex, &past); }, unlockMutex },
        { "mutex clocklock", 1, [&] { pthread_mutex_clocklock (&mutex, CLOCK_MONOTONIC, &past); }, unlockMutex },
        { "spin lock", 1, [&] { pthread_spin_lock (&spin); }, [&] { pthread_spin_unlock (&spin); } },
        { "spin trylock", 1, [&] { pthread_spin_trylock (&spin); }, [&] { pthread_spin_unlock (&spin); } },
        { "read lock", 1, [&] { pthread_rwlock_rdlock (&rwlock); }, unlockRw },
        { "write lock", 1, [&] { pthread_rwlock_wrlock (&rwlock); }, unlockRw },
        { "timed read lock", 1, [&] { pthread_rwlock_timedrdlock (&rwlock, &past); }, unlockRw },
        { "timed write lock", 1, [&] { pthread_rwlock_timedwrlock (&rwlock, &past); }, unlockRw },
        { "clocked read lock", 1, [&] { pthread_rwlock_clockrdlock (&rwlock, CLOCK_MONOTONIC, &past); }, unlockRw },
        { "clocked write lock", 1, [&] { pthread_rwlock_clockwrlock (&rwlock, CLOCK_MONOTONIC, &past); }, unlockRw },
        { "semaphore wait", 1, [&] { sem_wait (&semaphore); }, [&] { sem_post (&semaphore); } },
        { "semaphore trywait", 1, [&] { sem_trywait (&semaphore); }, [&] { sem_post (&semaphore); } },
        { "semaphore timedwait", 1, [&] { sem_timedwait (&semaphore, &past); }, [&] { sem_post (&semaphore); } },
        { "semaphore clockwait", 1, [&] { sem_clockwait (&semaphore, CLOCK_MONOTONIC, &past); }, [&] { sem_post (&semaphore); } },
        { "condition timedwait", 2,
          [&]
          {
              // Two counts, the mutex lock and the condition wait; with the deadline past, the
              // wait returns with the mutex held again, which unlockMutex releases.
              pthread_mutex_lock (&mutex);
              pthread_cond_timedwait (&condition, &mutex, &past);
          },
          unlockMutex },
        { "condition clockwait", 2,
          [&]
          {
              pthread_mutex_lock (&mutex);
              pthread_cond_clockwait (&condition, &mutex, CLOCK_MONOTONIC, &past);
          },
          unlockMutex },
        // The word is 0, not 1: the kernel returns at once.
        { "futex wait", 1, [&] { syscall (SYS_futex, &futexWord, FUTEX_WAIT_PRIVATE, 1, nullptr, nullptr, 0); }, [] {} },
        { "futex wake (no wait)", 0, [&] { syscall (SYS_futex, &futexWord, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); },
          [] {} },
        { "other syscall", 0, [] { syscall (SYS_getpid); }, [] {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reset per case, so each count belongs to that case alone.
        locksWhileArmed = 0;
        armed = true;
        c.take();
        armed = false;
        c.release();
        EXPECT_EQ (locksWhileArmed.load(), c.locks);
    }
    locksWhileArmed = 0;

    sem_destroy (&semaphore);
    pthread_spin_destroy (&spin);
}
#endif

// Plays 10000 blocks while a second thread keeps replacing the loop, and expects no allocation or
// release inside any processBlock.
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

    std::atomic<bool> done{ false };
    std::thread writer (
        [&]
        {
            // The writer runs unarmed and alternates -1 and 384 as the first argument of
            // setLoopSequence with every new loop.
            for (int i = 1; ! done.load(); ++i)
                player.setLoopSequence (i % 2 == 0 ? -1 : 384, loopNumber (i));
        });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Reserved before arming, so filling the buffer inside processBlock need not grow it; clear
    // below empties it without giving the space back.
    midi.ensureSize (64 * 1024);
    double ppq = 0.0;
    int notesSent = 0;

    for (int block = 0; block < 10000; ++block)
    {
        // Stop for a while now and then, and loop back, as a user does.
        playHead.info.setIsPlaying (block % 1000 < 900);
        // Blocks 900 to 999 of each thousand stand still, and the position jumps back to 0 at
        // blocks 2499, 4999, 7499 and 9999.
        if (block % 2500 == 2499)
            ppq = 0.0;
        playHead.info.setPpqPosition (ppq);
        midi.clear();

        armed = true;
        processor.processBlock (buffer, midi);
        armed = false;

        notesSent += midi.getNumEvents();
        // 256 samples at 48 kHz is 5.33 ms and 174 bpm is 2.9 quarters a second, so about 0.0155
        // quarters per block; the position keeps advancing while stopped.
        ppq += 256.0 * 174.0 / 60.0 / 48000.0;
    }

    done = true;
    writer.join();
    processor.setPlayHead (nullptr);

    // Counts every event the processor put out, showing that the loops really played.
    EXPECT_GT (notesSent, 1000);
    EXPECT_EQ (allocationsWhileArmed.load(), 0);
}

TEST (AudioThread, PreviewSoundsAllocateNothingWhileSoundFontsSwitch)
{
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    // The C allocator is counted too.
    allocationsWhileArmed = 0;
    armed = true;
    // volatile keeps the allocation from being optimised away, so the pair counts exactly 2 when
    // the C allocator replacement is active; exchange(0) also clears the count for the rest.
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
    // The run below relies on the preview starting on a SoundFont.
    ASSERT_EQ (preview.getSoundType(), SynthAudioSource::soundFontSound);

    MovingPlayHead playHead;
    playHead.info.setBpm (140.0);
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    auto& generator = processor.getPluginModel().getGeneratorModel();
    generator.setMidiFileForDawPlay ({ 384, "Grand Piano", loopNumber (1) }, 1.0f);

    // The generation thread hands over new sequences with other sounds, now and then the sine.
    std::atomic<bool> done{ false };
    std::thread writer (
        [&]
        {
            for (int i = 0; ! done.load(); ++i)
            {
                // Every seventh pass switches the sound: i = 6, 20, 34 ... pick the sine, i = 13,
                // 27, 41 ... the SoundFont; the sequences alternate between two sound names, 2 ms
                // apart.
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

        // The loudest sample over all blocks shows the preview really sounded.
        loudest = std::max (loudest, buffer.getMagnitude (0, 512));
        // 512 / 48000 × 140 / 60 is about 0.0249 quarters a block.
        ppq += 512.0 * 140.0 / 60.0 / 48000.0;
    }

    done = true;
    writer.join();
    processor.setPlayHead (nullptr);
    // Removes the sounds folder written above.
    TestHome::remove (sounds);

    EXPECT_GT (loudest, 0.05f);
    EXPECT_EQ (allocationsWhileArmed.load(), 0);
}

namespace
{
/** Loops that ask the audio thread for more messages than any fixed buffer holds: at every
    tick of a quarter, pairs of note-on and note-off of the same note (a note that starts and
    ends at once), and long notes beyond the notes the player can hold. */
juce::MidiFile denseLoop (bool pairs)
{
    juce::MidiMessageSequence track;
    if (pairs)
    {
        // 96 ticks × 300 gives 28800 note pairs, 57600 events, on pitches 36 to 95.
        for (int tick = 0; tick < 96; ++tick)
            for (int k = 0; k < 300; ++k)
            {
                const auto note = 36 + (tick + k) % 60;
                track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)90), tick);
                track.addEvent (juce::MidiMessage::noteOff (1, note), tick);
            }
    }
    else
    {
        // 1200 notes on pitches k % 128, each starting at (k × 7) % 48, between 0 and 47, and
        // ending 40 ticks later, so all end by tick 87; pitches 0 to 47 sound 10 times, the rest
        // 9.
        for (int k = 0; k < 1200; ++k)
        {
            const auto note = k % 128;
            const auto start = (k * 7) % 48;
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)90), start);
            track.addEvent (juce::MidiMessage::noteOff (1, note), start + 40);
        }
    }
    juce::MidiFile file;
    // 96 ticks per quarter, so both loops fit in one quarter note.
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}
} // namespace

TEST (AudioThread, DenseLoopsAtEveryBlockSizeNeitherAllocateNorLockNorLoseANoteOff)
{
    // Each block size and loop kind gets a fresh processor and fresh counts; block size 1 means
    // 120000 processBlock calls.
    for (const auto blockSize : { 1, 64, 512, 4096 })
        for (const auto pairs : { true, false })
        {
            SCOPED_TRACE ("block " + std::to_string (blockSize) + (pairs ? ", note pairs" : ", held notes"));
            allocationsWhileArmed = 0;
            locksWhileArmed = 0;

            OmnivexAudioProcessor processor;
            auto& preview = processor.getPluginModel().getSynthAudioSource();
            // The sine preview sounds without a SoundFont, so lastLevel below measures real
            // output.
            preview.setSoundType (SynthAudioSource::sineSound);
            MovingPlayHead playHead;
            playHead.info.setBpm (240.0);
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (48000.0, blockSize);
            processor.getPluginModel().getGeneratorModel().getDawSyncedMidiFilePlayer().setLoopSequence (96, denseLoop (pairs));

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (256 * 1024);
            std::map<int, bool> sounding; // the last word the host got for each note
            double ppq = 0.0;
            float lastLevel = 1.0f;

            // A second and a half of playing, then a second of standing still.
            const int playing = 72000, total = 120000;
            // Playing stops at sample 72000; the loop may end past total, e.g. with 4096 the last
            // block starts at 118784.
            for (int pos = 0; pos < total; pos += blockSize)
            {
                playHead.info.setIsPlaying (pos < playing);
                playHead.info.setPpqPosition (ppq);
                midi.clear();

                armed = true;
                processor.processBlock (buffer, midi);
                armed = false;

                // Only note-ons and note-offs update sounding, the latest one per note winning.
                for (const auto meta : midi)
                {
                    const auto m = meta.getMessage();
                    if (m.isNoteOnOrOff())
                        sounding[m.getNoteNumber()] = m.isNoteOn();
                }
                if (pos < playing)
                    ppq += blockSize * 240.0 / 60.0 / 48000.0;
                // Only the final block's level is kept, one from the stopped second.
                lastLevel = buffer.getMagnitude (0, blockSize);
            }
            processor.setPlayHead (nullptr);

            EXPECT_EQ (allocationsWhileArmed.load(), 0);
#if CORVALIS_COUNTS_LOCKS
            EXPECT_EQ (locksWhileArmed.load(), 0);
#endif
            // Notes must have been sent at all, or the loop below would pass on nothing.
            EXPECT_FALSE (sounding.empty());
            for (const auto& [note, on] : sounding)
                EXPECT_FALSE (on) << "note " << note << " was left sounding in the host";
            EXPECT_EQ (lastLevel, 0.0f) << "the preview still sounds after the stop";
        }
}

namespace
{
struct PreviewKind
{
    const char* name;
    int soundType;
};

// soundOff plays MIDI only, so its output must stay silent while the other two kinds must sound.
const PreviewKind previewKinds[] = {
    { "MIDI only", SynthAudioSource::soundOff },
    { "sine voice", SynthAudioSource::sineSound },
    { "shipped SoundFont", SynthAudioSource::soundFontSound },
};
} // namespace

TEST (AudioThread, EveryPreviewKindPlaysWithoutLockingOrAllocating)
{
    // The piano the factory content installs, in the user's sound folder before the instance looks.
    const auto sounds = userDataFolder ("Corvalis", false).getChildFile ("data").getChildFile ("sounds");
    // The source tree's factory SoundFont is copied in, so the SoundFont kind has a font to load.
    const auto shipped = juce::File (CORVALIS_SOURCE_DIR).getChildFile ("resources/factory/data/sounds/Grand Piano.sf3");
    ASSERT_TRUE (shipped.existsAsFile());
    ASSERT_TRUE (sounds.createDirectory().wasOk());
    ASSERT_TRUE (shipped.copyFileTo (sounds.getChildFile ("Grand Piano.sf3")));

    for (const auto& kind : previewKinds)
    {
        SCOPED_TRACE (kind.name);
        allocationsWhileArmed = 0;
        locksWhileArmed = 0;

        OmnivexAudioProcessor processor;
        auto& preview = processor.getPluginModel().getSynthAudioSource();
        preview.setSoundType (kind.soundType);
        // The requested kind must have taken effect, or the run would play a different kind.
        ASSERT_EQ (preview.getSoundType(), kind.soundType);

        MovingPlayHead playHead;
        playHead.info.setBpm (150.0);
        playHead.info.setIsPlaying (true);
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, 256);

        auto& generator = processor.getPluginModel().getGeneratorModel();
        generator.setMidiFileForDawPlay ({ 384, "Grand Piano", loopNumber (2) }, 1.0f);

        // New parts keep coming from the generation thread while the audio thread plays.
        std::atomic<bool> done{ false };
        // The writer hands over a new loop every 3 ms, unarmed.
        std::thread writer (
            [&]
            {
                for (int i = 0; ! done.load(); ++i)
                {
                    generator.setMidiFileForDawPlay ({ 384, "Grand Piano", loopNumber (i) }, 0.9f);
                    std::this_thread::sleep_for (std::chrono::milliseconds (3));
                }
            });

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (64 * 1024);
        double ppq = 0.0;
        float loudest = 0.0f;
        int notesSent = 0;

        for (int block = 0; block < 3000; ++block)
        {
            playHead.info.setPpqPosition (ppq);
            midi.clear();

            armed = true;
            processor.processBlock (buffer, midi);
            armed = false;

            notesSent += midi.getNumEvents();
            loudest = std::max (loudest, buffer.getMagnitude (0, 256));
            // 256 samples at 150 bpm is about 0.0133 quarters a block.
            ppq += 256.0 * 150.0 / 60.0 / 48000.0;
        }

        done = true;
        writer.join();
        processor.setPlayHead (nullptr);

        // More than 100 events in 3000 blocks shows the loops were played for every kind.
        EXPECT_GT (notesSent, 100);
        if (kind.soundType == SynthAudioSource::soundOff)
            EXPECT_EQ (loudest, 0.0f);
        else
            EXPECT_GT (loudest, 0.01f);
        EXPECT_EQ (allocationsWhileArmed.load(), 0);
#if CORVALIS_COUNTS_LOCKS
        EXPECT_EQ (locksWhileArmed.load(), 0);
#endif
    }
    // Removes the copied SoundFont's folder once all kinds have run.
    TestHome::remove (sounds);
}
