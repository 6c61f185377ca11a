#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** base / "Brightmoss" / name, with base the user's documents folder, or the documents
    folder shared by every user when useCommonDocuments is set. Touches no disk. */
juce::File userDataFolder (const juce::String& name, bool useCommonDocuments);

/** The process-wide folder locations, built once on first use (nothing is created on disk). */
struct UserFolders
{
    juce::File productDataFolder;
    juce::File patternsFolder;
    juce::File presetsNewFolder;
    juce::File presetsFolder;
    juce::File dataFolder;
    juce::File settingsFolder;
    juce::File themesFolder;
    juce::File sharedDataFolder;
    juce::File lastChordProgressionsFolder;
    juce::File ownChordProgressionsFolder;

    static const UserFolders& get();
};

juce::File getProductFolder();
juce::File getPatternsFolder();
juce::File getNewPresetsFolder();
juce::File getPresetsFolder();
juce::File getDataFolder();
juce::File getSettingsFolder();
juce::File getThemesFolder();
juce::File getLastChordProgressionsFolder();
juce::File getOwnChordProgressionsFolder();

/** The preset folder currently shown (message thread). Starts as the presets folder. */
juce::File getCurrentPresetFolder();
/** A file sets its parent folder; anything but an existing folder strictly inside the presets
    folder sets the presets folder. */
void setCurrentPresetFolder (const juce::File& folder);

/** True when file lies below folder (at any depth), judged on the full, normalised paths. Unlike
    the framework's recursive check it cannot exhaust the stack on hostile paths. */
bool isInsideFolder (const juce::File& file, const juce::File& folder);

/** Colours of the extra-data kinds, in order. */
extern const std::array<juce::uint32, 10> extraDataColours;
