#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The MIDI messages the plug-in sent, in order, each at its absolute sample position.
    A real-time run reserves its room up front and fixes it, so that the audio thread adds to it
    without allocating; what does not fit then is counted, not stored. An offline run lets it grow.
    One thread adds; others read only after that thread has ended. */
class SentEventLog
{
public:
    /** Reserves room for this many messages and bytes and stops growing beyond it. */
    void reserveFixed (size_t messages, size_t bytes);

    void add (juce::int64 sample, const juce::uint8* data, int size) noexcept;

    size_t getNumDropped() const noexcept { return dropped; }

    /** Calls fn (sample, data, size) for each message in order. */
    template <typename Fn> void forEach (Fn&& fn) const
    {
        for (const auto& e : entries)
            fn (e.sample, bytes.data() + e.offset, e.size);
    }

private:
    struct Entry
    {
        juce::int64 sample;
        size_t offset;
        int size;
    };

    std::vector<Entry> entries;
    std::vector<juce::uint8> bytes;
    bool fixed = false;
    size_t dropped = 0;
};
