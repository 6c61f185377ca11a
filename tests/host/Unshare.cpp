/*
 * Runs unshare with true as the command to find out how this machine lets a command run in new
 * namespaces, and returns the words to put before such a command. prefix tries unshare on its own
 * first, then inside a user namespace that maps the caller to root, and remembers each options
 * string's answer: the words, or the reason there are none. withMounts takes a private mount
 * namespace from prefix and runs a shell script before the command.
 */
#include "host/Unshare.h"

#include <map>
#include <mutex>

std::optional<juce::StringArray> Unshare::prefix (const juce::String& options, juce::String& why)
{
    struct Known
    {
        std::optional<juce::StringArray> words;
        juce::String why;
    };
    static std::mutex mutex;
    static std::map<juce::String, Known> known;
    // The lock is held through the whole probe, so a concurrent caller with the same options waits
    // and then reads the cached answer instead of starting unshare again.
    const std::lock_guard<std::mutex> guard (mutex);
    if (const auto found = known.find (options); found != known.end())
    {
        why = found->second.why;
        return found->second.words;
    }

    Known result;
    const auto wanted = juce::StringArray::fromTokens (options, " ", "");
    // As root directly; otherwise in a user namespace whose root is the caller.
    for (const auto* user : { "", "--user --map-root-user" })
    {
        juce::StringArray words{ "unshare" };
        words.addTokens (user, " ", "");
        words.addArray (wanted);
        words.removeEmptyStrings();
        auto tryOut = words;
        tryOut.add ("true");
        juce::ChildProcess process;
        if (! process.start (tryOut, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            result.why = "unshare could not be started";
            break;
        }
        const auto said = process.readAllProcessOutput().trim();
        if (process.waitForProcessToFinish (10000) && process.getExitCode() == 0)
        {
            result.words = words;
            result.why.clear();
            break;
        }
        // Each failed try adds its command and unshare's output to why, separated by "; ", so when
        // both fail the caller sees both reasons; a success clears it.
        result.why << (result.why.isEmpty() ? "" : "; ") << words.joinIntoString (" ") << ": "
                   << (said.isEmpty() ? juce::String ("failed") : said);
    }
    known[options] = result;
    why = result.why;
    return result.words;
}

std::optional<juce::StringArray> Unshare::withMounts (const juce::String& script, const juce::File& folder, juce::String& why)
{
    auto words = prefix ("--mount --propagation private", why);
    if (! words)
        return {};
    // The script, then the command in its place.
    words->addArray (juce::StringArray{ "sh", "-c", script + " && shift && exec \"$@\"", "sh", folder.getFullPathName() });
    return words;
}
