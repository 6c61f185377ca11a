/*
 * Parses a Standard MIDI File with a single byte cursor that points into the caller's block. read
 * checks the header and then calls readTrack once for each declared track; readTrack walks a
 * chunk's events and counts the note-ons that have a nonzero velocity. Every read helper returns
 * -1 instead of moving past the end. Every failure goes through fail, which keeps only the first
 * reason together with the byte position where it occurred.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

/** Reads a Standard MIDI File by the format's own rules, without the framework's reader: the
    header, then every track chunk event by event (running status, meta and system-exclusive
    events) up to its end-of-track event, which must end the chunk exactly. Counts note-ons. */
struct StrictMidiFileReader
{
    bool read (const juce::MemoryBlock& block)
    {
        data = static_cast<const juce::uint8*> (block.getData());
        size = block.getSize();
        pos = 0;
        /* The header chunk's length must be exactly 6; on a file too short to hold it, read32
           returns -1, which fails here as well. */
        if (! expectTag ("MThd") || read32() != 6)
            return fail ("no header");
        format = read16();
        const int tracks = read16();
        const int division = read16();
        /* A cut-off header makes read16 return -1, which the check for a track count below 1
           catches. */
        if (format > 2 || tracks < 1 || division == 0)
            return fail ("bad header values");
        for (int t = 0; t < tracks; ++t)
            if (! readTrack())
                return false;
        /* Used as an expression: true when the last track ends exactly at the end of the data;
           otherwise fail records the reason and returns false. */
        return pos == size || fail ("bytes after the last track");
    }

    int noteOns = 0;
    int format = -1;
    juce::String error;

private:
    /* Only the first reason is kept, because a failure deep inside a track makes each of its
       callers fail too. */
    bool fail (const juce::String& why)
    {
        if (error.isEmpty())
            error = why + " at byte " + juce::String ((int)pos);
        return false;
    }

    bool has (size_t n) const { return pos + n <= size; }
    int read8() { return has (1) ? data[pos++] : -1; }
    /* Big-endian, as all numbers in the format are: the bytes 0x01 0xE0 give 480. */
    int read16() { return has (2) ? (pos += 2, (data[pos - 2] << 8) | data[pos - 1]) : -1; }
    juce::int64 read32()
    {
        if (! has (4))
            return -1;
        pos += 4;
        return ((juce::int64)data[pos - 4] << 24) | (data[pos - 3] << 16) | (data[pos - 2] << 8) | data[pos - 1];
    }
    bool expectTag (const char* tag)
    {
        if (! has (4) || std::memcmp (data + pos, tag, 4) != 0)
            return false;
        pos += 4;
        return true;
    }
    /* Up to four bytes of seven bits each, most significant first, where a set top bit means more
       bytes follow: 0x81 0x00 gives 128. A fourth byte with its top bit set is rejected. */
    juce::int64 readVariableLength()
    {
        juce::int64 value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int byte = read8();
            if (byte < 0)
                return -1;
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return value;
        }
        return -1;
    }

    bool readTrack()
    {
        if (! expectTag ("MTrk"))
            return fail ("no track chunk");
        const auto length = read32();
        if (length < 0 || ! has ((size_t)length))
            return fail ("track chunk longer than the file");
        /* end bounds the event loop to this chunk, and the end-of-track event has to finish
           exactly there. */
        const size_t end = pos + (size_t)length;
        int status = 0;
        while (pos < end)
        {
            if (readVariableLength() < 0)
                return fail ("bad delta time");
            int byte = read8();
            if (byte < 0)
                return fail ("cut off event");
            if (byte == 0xFF)
            {
                const int type = read8();
                const auto metaLength = readVariableLength();
                if (type < 0 || metaLength < 0 || ! has ((size_t)metaLength))
                    return fail ("cut off meta event");
                pos += (size_t)metaLength;
                /* Meta type 0x2F is end-of-track; returning here leaves pos at the chunk's end,
                   ready for the next track. */
                if (type == 0x2F)
                    return pos == end || fail ("end of track before the chunk's end");
                continue;
            }
            if (byte == 0xF0 || byte == 0xF7)
            {
                const auto sysexLength = readVariableLength();
                if (sysexLength < 0 || ! has ((size_t)sysexLength))
                    return fail ("cut off system-exclusive event");
                pos += (size_t)sysexLength;
                continue;
            }
            /* A byte without its top bit is data under running status: the last status is reused,
               and pos steps back so that the byte is read again as the first data byte. */
            if (byte & 0x80)
                status = byte;
            else if (status == 0)
                return fail ("running status without a status");
            else
                --pos;
            const int kind = status & 0xF0;
            /* Program change and channel pressure carry one data byte; the other channel messages
               carry two. */
            const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            if (! has ((size_t)dataBytes))
                return fail ("cut off channel event");
            for (int i = 0; i < dataBytes; ++i)
                if (data[pos + (size_t)i] & 0x80)
                    return fail ("data byte with the top bit set");
            /* A note-on with velocity 0 acts as a note-off and is not counted: 0x90 0x3C 0x64
               raises the count, and a following running-status 0x3C 0x00 does not. */
            if (kind == 0x90 && data[pos + 1] > 0)
                ++noteOns;
            pos += (size_t)dataBytes;
        }
        /* Reached when the chunk's events run out before an end-of-track meta event. */
        return fail ("track without an end-of-track event");
    }

    const juce::uint8* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};
