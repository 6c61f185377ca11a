#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Writes files whole, so that a reader in any process opens the old file or the new one, never a
    part of one, and a crash or a power cut leaves no short file under the target's name:

    - the bytes go into a part file beside the target, made new for this one attempt (exclusive
      create, no link followed) under a name that no other attempt meets, in this process or any
      other, now or after a restart under the same process id: hidden, the target's name, the
      process id and 64 bits from the system's random source, ".part" (".NAME.PID-RANDOM.part");
    - the part file is synced to the disk (fsync) and closed, and only then renamed over the
      target in one step (rename(2));
    - the folder's entry for the new name reaches the disk with syncFolder, which a caller runs
      once its renames into that folder are done and before it writes anything that vouches for
      them.

    An attempt that fails removes its part file and leaves the target as it was. One cut short by a
    crash leaves its part file, which blocks nothing (no later attempt uses its name);
    sweepPartFiles removes such files where the caller knows that no writer is at work.

    Threads: any. */
class WholeFileWriter
{
public:
    /** What write and syncFolder return when they succeed. */
    static constexpr int ok = 0;
    /** What write returns when the stream gave other than the bytes expected. */
    static constexpr int sourceFailed = -1;

    /** Writes the stream (exactly expectedSize bytes) over the target, whole, with fileTime as its
        modification and access times when given. Returns ok, sourceFailed or the system's error
        number (errno) of the step that failed: then the target is as it was and the part file is
        gone. */
    static int write (juce::InputStream& in, juce::int64 expectedSize, std::optional<juce::Time> fileTime,
                      const juce::File& target);

    /** Syncs the folder itself (its names) to the disk. ok, or the system's error number; a file
        system that cannot sync folders counts as ok. */
    static int syncFolder (const juce::File& folder);

    /** True when fileName is the name of a part file that write makes for a target named
        targetName, or made in an earlier form (".NAME.PID-N.part"). */
    static bool isPartFileOf (const juce::String& fileName, const juce::String& targetName);

    /** The part files of targets of these names in the folder: regular files, not links, whose
        names isPartFileOf gives (a listing of the folder, the names matched as they are read). */
    static juce::Array<juce::File> findPartFiles (const juce::File& folder, const juce::StringArray& targetNames);

    /** Removes from the folder the files findPartFiles gives. Every other file stays. Only for
        callers that know that no write to these targets is under way (they hold a lock of their
        own). Returns how many were removed. */
    static int sweepPartFiles (const juce::File& folder, const juce::StringArray& targetNames);
};
