/*
 * Reads a file's bytes only when it is a regular file, either refusing one over the limit or
 * taking just its start; the public readers differ only in the SizeRule they pass. On POSIX the
 * file is opened without blocking and judged by fstat on that same descriptor, so the file checked
 * is the file read.
 */
#include "base/RegularFile.h"

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace
{
// What readRegular does with a file over maxBytes: give nothing, or give its first maxBytes.
enum class SizeRule
{
    refuseLarger,
    cutAtLimit
};

std::optional<juce::MemoryBlock> readRegular (const juce::File& file, juce::int64 maxBytes, SizeRule rule)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty() || maxBytes < 0)
        return {};

#if JUCE_WINDOWS
    if (! file.existsAsFile())
        return {};
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    if (rule == SizeRule::refuseLarger && in.getTotalLength() > maxBytes)
        return {};
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t)maxBytes);
    return bytes;
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};

    std::optional<juce::MemoryBlock> result;
    struct stat info;
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
        && (rule == SizeRule::cutAtLimit || (juce::int64)info.st_size <= maxBytes))
    {
        // cutAtLimit on a 100-byte file with maxBytes 40 asks for 40; refuseLarger reaches here
        // only with a size within the limit.
        const auto wanted = (size_t)juce::jmin ((juce::int64)info.st_size, maxBytes);
        juce::MemoryBlock bytes (wanted);
        size_t got = 0;
        bool failed = false;
        // read may return fewer bytes than asked, so the loop repeats until all arrive or the end
        // is met; EINTR is simply retried.
        while (got < wanted)
        {
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + got, wanted - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                failed = true;
                break;
            }
            if (n == 0)
                break; // the file got shorter meanwhile
            got += (size_t)n;
        }
        // A read error discards every byte read; a file that shrank meanwhile yields what was
        // read.
        if (! failed)
        {
            bytes.setSize (got);
            result = std::move (bytes);
        }
    }
    ::close (fd);
    return result;
#endif
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;
#if JUCE_WINDOWS
    return file.existsAsFile();
#else
    struct stat info;
    // stat judges what a link points at, not the link itself.
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    return readRegular (file, maxBytes, SizeRule::refuseLarger);
}

std::optional<juce::MemoryBlock> readRegularFileStart (const juce::File& file, juce::int64 maxBytes)
{
    return readRegular (file, maxBytes, SizeRule::cutAtLimit);
}
