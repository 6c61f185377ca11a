/*
 * Appends each message's bytes to one shared byte vector, with an entry holding its sample, offset
 * and length.
 */
#include "SentEventLog.h"

void SentEventLog::reserveFixed (size_t messages, size_t byteCount)
{
    entries.reserve (messages);
    bytes.reserve (byteCount);
    fixed = true;
}

void SentEventLog::add (juce::int64 sample, const juce::uint8* data, int size) noexcept
{
    const auto length = static_cast<size_t> (std::max (0, size));
    // Once fixed, a message that would make either vector reallocate is counted, not stored.
    if (fixed && (entries.size() == entries.capacity() || bytes.capacity() - bytes.size() < length))
    {
        ++dropped;
        return;
    }
    entries.push_back ({ sample, bytes.size(), static_cast<int> (length) });
    bytes.insert (bytes.end(), data, data + length);
}
