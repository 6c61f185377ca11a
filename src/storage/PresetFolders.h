#pragma once

#include <juce_core/juce_core.h>

/** Preset names and listings of the presets folder, for page menus and the patch library.
    Sub-folder texts are relative to the presets folder; one that leads outside it lists nothing. */

/** The display name of a preset file: its path relative to base (the presets folder when base is
    the default File) without the ".pge" extension; a path outside base keeps its full path. */
juce::String presetFilePath (const juce::String& path, const juce::File& base = {});

/** Sorted names (without ".pge") of the preset files directly inside presets / subFolder. */
juce::StringArray listPresetNames (const juce::String& subFolder);

/** Sorted names of the folders directly inside the presets folder that directly hold a preset file. */
juce::StringArray listPackageFolders();

/** Sorted names (without ".pge") of every preset file in the presets_new folder and below. */
juce::StringArray listNewPresets();

/** The first listed preset of the sub-folder whose file exists, the last one when none does, ""
    when there is none. */
juce::String pickFirstExistingPreset (const juce::String& subFolder);
