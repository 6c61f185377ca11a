#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Preset names and listings of the presets folder, for page menus and the patch library.
    Sub-folder texts are relative to the presets folder; one that leads outside it lists nothing. */

/** The display name of a preset file: its path relative to base (the presets folder when base is
    the default File) without the ".pge" extension; a path outside base keeps its full path. */
juce::String presetFilePath (const juce::String& path, const juce::File& base = {});

/** Sorted names (without ".pge") of the preset files directly inside presets / subFolder. */
juce::StringArray listPresetNames (const juce::String& subFolder);

/** Sorted names of the folders directly inside the presets folder that directly hold a preset file. */
juce::StringArray listPackageFolders();

/** Every preset file in the presets_new folder and below, in the order of their names, walked as
    the preset scan walks the presets folder: regular files only, each folder once (also where
    links lead back), to a bounded depth. Stops early with what it found when shouldStop says so.
    A walk of the folder: never on the message thread (NewPresetsListing runs it on a thread). */
juce::Array<juce::File> findNewPresetFiles (const std::function<bool()>& shouldStop = {});

/** Sorted names (without ".pge") of findNewPresetFiles. */
juce::StringArray listNewPresets();

/** The first listed preset of the sub-folder whose file exists, the last one when none does, ""
    when there is none. */
juce::String pickFirstExistingPreset (const juce::String& subFolder);
