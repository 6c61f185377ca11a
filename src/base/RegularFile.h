#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** True when the file is a regular file, judged by what a link points at: no folder, FIFO,
    socket or device. Opening anything else from a user's folder could wait for ever (a FIFO
    without a writer) or never end (a device). */
bool isRegularFile (const juce::File& file);

/** The bytes of a regular file of at most maxBytes; nothing when the file is missing, no regular
    file, larger or unreadable. The file is opened without waiting and checked once it is open,
    so that a FIFO put in its place meanwhile is never waited on. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes);

/** At most maxBytes from the start of a regular file (for files read only in part); nothing when
    the file is missing, no regular file or unreadable. */
std::optional<juce::MemoryBlock> readRegularFileStart (const juce::File& file, juce::int64 maxBytes);
