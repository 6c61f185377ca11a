/*
 * Replaces a file by copying a stream into a new hidden part file beside the target and renaming
 * it over the target only once exactly the expected bytes are there. On POSIX systems a
 * WholeFilePart owns the part file's descriptor and, once the file is made, removes it on every
 * early return; the data is synced before the rename. On Windows a framework stream and
 * replaceFileIn do the writing and replacing. The last three methods find leftover part files by
 * name and delete them.
 */
#include "base/WholeFileWriter.h"

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if JUCE_LINUX
#include <sys/random.h>
#endif
#endif

#include <algorithm>
#include <cerrno>
#include <random>

namespace
{
constexpr const char* wholeFilePartSuffix = ".part";
constexpr int wholeFileCopyBytes = 1 << 16;

// Uses getrandom on Linux when it fills all eight bytes without blocking. Otherwise it joins two
// 32-bit draws from std::random_device. If random_device throws, it mixes the high-resolution
// clock with a stack address.
juce::uint64 wholeFileRandomBits()
{
    juce::uint64 bits = 0;
#if JUCE_LINUX
    if (::getrandom (&bits, sizeof (bits), GRND_NONBLOCK) == static_cast<ssize_t> (sizeof (bits)))
        return bits;
#endif
    try
    {
        std::random_device device;
        bits = (static_cast<juce::uint64> (device()) << 32) ^ device();
    }
    catch (...)
    {
        // No source of the system's: the clock, which still differs from one attempt to the next.
        bits =
            static_cast<juce::uint64> (juce::Time::getHighResolutionTicks()) ^ reinterpret_cast<juce::pointer_sized_uint> (&bits);
    }
    return bits;
}

juce::String wholeFileProcessId()
{
#if JUCE_WINDOWS
    return juce::String::toHexString (juce::Time::getHighResolutionTicks());
#else
    return juce::String (static_cast<juce::int64> (::getpid()));
#endif
}

// Example: target "a.mid" in process 1234 gives ".a.mid.1234-", then the random bits as 16 hex
// digits padded with leading zeros, then ".part".
juce::String wholeFilePartName (const juce::String& targetName)
{
    return "." + targetName + "." + wholeFileProcessId() + "-"
           + juce::String::toHexString (wholeFileRandomBits()).paddedLeft ('0', 16) + wholeFilePartSuffix;
}

#if ! JUCE_WINDOWS
/** The part file this attempt made: closed, and removed on every way out but the rename. */
struct WholeFilePart
{
    juce::File file;
    int descriptor = -1;
    bool made = false; // by this attempt, and still under its part name

    // Closes a still-open descriptor first, then unlinks while made is set, so each early return
    // in write cleans up without code of its own.
    ~WholeFilePart()
    {
        if (descriptor >= 0)
            ::close (descriptor);
        if (made)
            ::unlink (file.getFullPathName().toRawUTF8());
    }

    /** ok, or errno. */
    int close()
    {
        const auto result = ::close (descriptor);
        descriptor = -1;
        return result == 0 ? WholeFileWriter::ok : errno;
    }
};

// Loops because write(2) may take fewer bytes than asked. It retries on EINTR and turns a
// zero-byte write into EIO, so the loop cannot spin forever.
int writeAllToPart (int descriptor, const char* bytes, size_t count)
{
    while (count > 0)
    {
        const auto n = ::write (descriptor, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        bytes += n;
        count -= static_cast<size_t> (n);
    }
    return WholeFileWriter::ok;
}

// Floors toward earlier seconds so nanoseconds stay non-negative. For example, -1500 ms gives
// seconds -1 and rest -500, which becomes rest 500 and seconds -2, that is -2 s + 0.5 s.
timespec timespecOfTime (juce::Time time)
{
    const auto ms = time.toMilliseconds();
    auto seconds = ms / 1000;
    auto rest = ms % 1000;
    if (rest < 0)
    {
        rest += 1000;
        --seconds;
    }
    timespec spec{};
    spec.tv_sec = static_cast<time_t> (seconds);
    spec.tv_nsec = static_cast<long> (rest * 1000000);
    return spec;
}
#endif

bool isMadeOfOnly (const juce::String& text, const char* characters)
{
    return text.isNotEmpty() && text.containsOnly (characters);
}
} // namespace

int WholeFileWriter::write (juce::InputStream& in, juce::int64 expectedSize, std::optional<juce::Time> fileTime,
                            const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    // Refuses an empty path, and a root folder whose parent is itself, because no part file could
    // sit beside such a target.
    if (target.getFullPathName().isEmpty() || folder == target)
        return EINVAL;

#if JUCE_WINDOWS
    const auto part = folder.getChildFile (wholeFilePartName (target.getFileName()));
    int error = ok;
    {
        juce::FileOutputStream out (part);
        // A FileOutputStream appends to an existing file, so a non-zero position means a file of
        // this name already held bytes; that file is left untouched.
        if (out.failedToOpen() || out.getPosition() != 0)
            return EACCES;
        const auto written = out.writeFromInputStream (in, -1);
        out.flush();
        // The source must give exactly expectedSize bytes and then be exhausted; anything else
        // becomes sourceFailed and the part file is deleted.
        if (written != expectedSize || ! in.isExhausted())
            error = sourceFailed;
        else if (out.getStatus().failed())
            error = EIO;
    }
    if (error != ok)
    {
        part.deleteFile();
        return error;
    }
    if (fileTime)
        part.setLastModificationTime (*fileTime);
    if (! part.replaceFileIn (target))
    {
        part.deleteFile();
        return EACCES;
    }
    return ok;
#else
    // A new file of a name no other attempt uses: never one left by a crash, nor somebody else's.
    WholeFilePart part;
    // Up to four names are tried. EEXIST means a name collision and draws fresh random bits; any
    // other open error ends the write at once.
    for (int attempt = 0; attempt < 4 && part.descriptor < 0; ++attempt)
    {
        part.file = folder.getChildFile (wholeFilePartName (target.getFileName()));
        part.descriptor = ::open (part.file.getFullPathName().toRawUTF8(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (part.descriptor < 0 && errno != EEXIST)
            return errno;
    }
    if (part.descriptor < 0)
        return EEXIST;
    // Set only after open succeeded, so the destructor never unlinks a file that this attempt did
    // not create.
    part.made = true;

    juce::HeapBlock<char> buffer (wholeFileCopyBytes);
    juce::int64 written = 0;
    for (;;)
    {
        const auto got = in.read (buffer.get(), wholeFileCopyBytes);
        if (got <= 0)
            break;
        written += got;
        // Fails as soon as the count passes expectedSize, before the surplus is written. For
        // example, with expectedSize 100, reads of 64 and 64 fail at 128 with only 64 bytes in the
        // part file.
        if (written > expectedSize)
            return sourceFailed;
        if (const auto error = writeAllToPart (part.descriptor, buffer.get(), static_cast<size_t> (got)); error != ok)
            return error;
    }
    if (written != expectedSize || ! in.isExhausted())
        return sourceFailed;

    if (fileTime)
    {
        // The times the archive gives, as the framework's extraction set them.
        const timespec times[2] = { timespecOfTime (*fileTime), timespecOfTime (*fileTime) };
        ::futimens (part.descriptor, times);
    }
    // On the disk before the name: a power cut after the rename finds the whole file under it.
    if (::fsync (part.descriptor) != 0)
        return errno;
    if (const auto error = part.close(); error != ok)
        return error;
    if (::rename (part.file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return errno;
    // After the rename the part name no longer exists, so the destructor must not unlink it.
    part.made = false;
    return ok;
#endif
}

int WholeFileWriter::syncFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (folder);
    return ok;
#else
    // O_DIRECTORY makes the open fail for anything but a folder. fsync failing with EINVAL or
    // ENOTSUP means folders cannot be synced there and counts as ok. The descriptor is closed in
    // every case.
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return errno;
    int error = ok;
    if (::fsync (descriptor) != 0 && errno != EINVAL && errno != ENOTSUP)
        error = errno;
    ::close (descriptor);
    return error;
#endif
}

// Example: ".a.mid.1234-00ff.part" with target "a.mid" leaves the middle "1234-00ff". Before the
// first dash must come decimal digits, after it lowercase hex digits, so "1234-00FF" and "-00ff"
// both fail.
bool WholeFileWriter::isPartFileOf (const juce::String& fileName, const juce::String& targetName)
{
    const auto prefix = "." + targetName + ".";
    if (targetName.isEmpty() || ! fileName.startsWith (prefix) || ! fileName.endsWith (wholeFilePartSuffix))
        return false;
    const auto middle = fileName.substring (prefix.length(), fileName.length() - juce::String (wholeFilePartSuffix).length());
    // PID-RANDOM (earlier: PID-N), the process id in decimal.
    const auto dash = middle.indexOfChar ('-');
    if (dash <= 0)
        return false;
    return isMadeOfOnly (middle.substring (0, dash), "0123456789")
           && isMadeOfOnly (middle.substring (dash + 1), "0123456789abcdef");
}

juce::Array<juce::File> WholeFileWriter::findPartFiles (const juce::File& folder, const juce::StringArray& targetNames)
{
    juce::Array<juce::File> found;
    if (targetNames.isEmpty())
        return found;
    // The wildcard is matched on the names read, before any other look at a file; a folder that
    // is not there lists nothing.
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, ".*" + juce::String (wholeFilePartSuffix), juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto name = file.getFileName();
        // A name counts when it is the part name of any one target; symbolic links are skipped
        // even when their names match.
        if (std::any_of (targetNames.begin(), targetNames.end(),
                         [&name] (const juce::String& target) { return isPartFileOf (name, target); })
            && ! file.isSymbolicLink())
            found.add (file);
    }
    return found;
}

int WholeFileWriter::sweepPartFiles (const juce::File& folder, const juce::StringArray& targetNames)
{
    int removed = 0;
    for (const auto& file : findPartFiles (folder, targetNames))
        if (file.deleteFile())
            ++removed;
    return removed;
}
