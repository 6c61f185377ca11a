/*
 * Resolves paths with std::filesystem::canonical and compares the results as strings, so a path
 * reached through a link is judged by where the link really leads.
 */
#include "storage/RealPaths.h"

#include <filesystem>

std::string realPathOf (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return {};
    std::error_code error;
    const auto path = std::filesystem::canonical (std::filesystem::path (file.getFullPathName().toStdString()), error);
    return error ? std::string() : path.string();
}

bool isSameOrBelowRealPath (const std::string& path, const std::string& root)
{
    if (path.empty() || root.empty())
        return false;
    if (path == root)
        return true;
    const char separator = (char)std::filesystem::path::preferred_separator;
    // A separator is added before comparing, so "/a/presets2" is not taken as lying below
    // "/a/presets".
    const auto prefix = root.back() == separator ? root : root + separator;
    return path.size() > prefix.size() && path.compare (0, prefix.size(), prefix) == 0;
}

bool staysInsideOnDisk (const juce::File& file, const juce::File& folder)
{
    return isSameOrBelowRealPath (realPathOf (file), realPathOf (folder));
}
