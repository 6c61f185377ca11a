#pragma once

#include <juce_core/juce_core.h>

/** An exclusive lock between processes, and between holders inside one process, on a lock file
    of its own. The file is made when missing and never removed (a process that removed it would
    let the next one lock a new file while a holder still held the old one). The lock belongs to
    this object's open file: it goes with release(), the object, or the process, however that ends.

    It never waits: a caller that must wait for another holder asks again later, on a thread where
    waiting is allowed, or from a timer on the message thread.

    The file is opened without following a link and must be a regular file, so that taking the
    lock writes nothing outside the file's folder.

    Threads: any; one object is used by one thread at a time. */
class FileLock
{
public:
    enum class Attempt
    {
        acquired,
        heldElsewhere, // by another process, or another holder in this one
        unavailable    // the file cannot be made, opened or locked (a folder that cannot be written)
    };

    explicit FileLock (const juce::File& lockFile);
    ~FileLock();

    /** Takes the lock when nobody holds it. Never waits. Acquired again while held: acquired. */
    Attempt tryAcquire();
    void release();
    bool isHeld() const noexcept { return descriptor >= 0; }
    const juce::File& getFile() const noexcept { return file; }

private:
    const juce::File file;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
