#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

/**
    The factory patch library as read once for the whole process: every patch as the reading left
    it (script, names, properties, tags and page section texts, in display order) with the
    collections, name counts and problems of the reading. A generator model makes its own patches
    from it without reading the library text again.

    Immutable once built. The process keeps it only while some instance holds it: the first
    instance that asks builds it (under a process-wide lock, so that two instances constructed at
    once read the library once), the last one to let go of it releases it.
*/
struct SharedPatchLibrary
{
    struct Patch
    {
        juce::String script;
        juce::String name;
        juce::String baseName;
        juce::StringPairArray properties{ false };
        juce::StringArray tags;
        bool tagsEditable = true;
        bool mayCalculateBeats = true;
        juce::StringArray sectionTexts;
    };

    std::vector<Patch> patches;
    std::map<juce::String, juce::StringArray> collections;
    std::map<juce::String, juce::String> collectionLineNumbers;
    std::vector<std::pair<juce::String, int>> nameCounts;
    std::vector<std::pair<juce::String, juce::StringArray>> tagsForName;
    juce::StringArray problems;

    using Builder = std::function<std::shared_ptr<const SharedPatchLibrary>()>;

    /** The library of this process for the variant (developer mode reads it differently): the one
        an instance holds, else a new one from build, kept for the next instance that asks. A null
        result of build is handed back and not kept. */
    static std::shared_ptr<const SharedPatchLibrary> obtain (bool devMode, const Builder& build);

    /** Whether the process holds the variant now (tests). */
    static bool isHeld (bool devMode);
};
