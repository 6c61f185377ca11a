#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The real path of an existing file or folder, every link resolved; "" when it cannot be resolved
    (missing, a broken link, a circle of links). */
std::string realPathOf (const juce::File& file);

/** True when the real path is the real root itself or lies below it (both as realPathOf gives them). */
bool isSameOrBelowRealPath (const std::string& path, const std::string& root);

/** True when the file or folder, once every link is resolved, is the folder itself or lies below it:
    reading it cannot leave the folder. False when either cannot be resolved. */
bool staysInsideOnDisk (const juce::File& file, const juce::File& folder);
