#include "base/FileLock.h"

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <mutex>
#include <set>

namespace
{
// flock() excludes the holders of different open files, in one process as in several; over a
// network file system Linux may turn it into a lock per process, though. The paths held in this
// process keep its own holders apart there as well.
std::mutex& heldPathsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<juce::String>& heldPaths()
{
    static std::set<juce::String> paths;
    return paths;
}

#if ! JUCE_WINDOWS
enum class FlockOutcome
{
    locked,
    busy,
    failed
};

FlockOutcome lockWithoutWaiting (int fd)
{
    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            return FlockOutcome::locked;
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? FlockOutcome::busy : FlockOutcome::failed;
    }
}
#endif
} // namespace

FileLock::FileLock (const juce::File& lockFile)
    : file (lockFile)
{
}

FileLock::~FileLock()
{
    release();
}

FileLock::Attempt FileLock::tryAcquire()
{
    if (isHeld())
        return Attempt::acquired;

    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return Attempt::unavailable;

    const std::lock_guard<std::mutex> guard (heldPathsMutex());
    if (heldPaths().count (path) != 0)
        return Attempt::heldElsewhere;

#if JUCE_WINDOWS
    return Attempt::unavailable;
#else
    // No link followed and no wait for a FIFO's writer; anything but a regular file is refused.
    const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0)
        return Attempt::unavailable;

    struct stat status;
    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode))
    {
        ::close (fd);
        return Attempt::unavailable;
    }

    const auto outcome = lockWithoutWaiting (fd);
    if (outcome != FlockOutcome::locked)
    {
        ::close (fd);
        return outcome == FlockOutcome::busy ? Attempt::heldElsewhere : Attempt::unavailable;
    }

    descriptor = fd;
    heldPaths().insert (path);
    return Attempt::acquired;
#endif
}

void FileLock::release()
{
    if (! isHeld())
        return;

    const std::lock_guard<std::mutex> guard (heldPathsMutex());
#if ! JUCE_WINDOWS
    // Closing the file lets the lock go.
    ::close (descriptor);
#endif
    descriptor = -1;
    heldPaths().erase (file.getFullPathName());
}
