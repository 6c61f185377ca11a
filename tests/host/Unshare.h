#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Commands that run in Linux namespaces of their own, made by unshare(1): a PID namespace (the
    command is process 1 there, at every start) or a mount namespace (its mounts, a small or
    read-only file system over a folder, are its own and go with it). As root unshare makes them
    directly; otherwise inside a user namespace of their own whose root is the caller, where the
    kernel allows that. */
class Unshare
{
public:
    /** The words to put before a command so that it runs in new namespaces of these kinds
        (unshare's options, such as "--pid --fork --mount-proc" or "--mount"); nothing when this
        machine can make none, with what unshare said in why. Tried once per set of options. */
    static std::optional<juce::StringArray> prefix (const juce::String& options, juce::String& why);

    /** The words to put before a command so that it runs in a mount namespace of its own where
        script (sh) has run first: "$1" is folder in the script. Nothing, with why, as prefix. */
    static std::optional<juce::StringArray> withMounts (const juce::String& script, const juce::File& folder, juce::String& why);
};
