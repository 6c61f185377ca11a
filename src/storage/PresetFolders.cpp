/*
 * Names and lists preset files (".pge") for menus, working from getPresetsFolder and
 * getNewPresetsFolder. Sub-folder texts go through presetSubFolder, whose default File stands for
 * a folder that may not be listed. Listings use natural order, so "Bass 2" comes before "Bass 10".
 * Names are file names without their extension, so in presets_new files of one name in different
 * folders give the same name more than once.
 */
#include "storage/PresetFolders.h"

#include "base/UserFolders.h"
#include "storage/TagBrowserDataModel.h"

#include <algorithm>

namespace
{
constexpr const char* presetPattern = "*.pge";

juce::String withoutPresetExtension (const juce::String& name)
{
    // Case is ignored, so "Bass.PGE" becomes "Bass"; the four characters dropped are the dot and
    // the extension.
    return name.endsWithIgnoreCase (".pge") ? name.dropLastCharacters (4) : name;
}

/** presets / subFolder when that is the presets folder or inside it, else a default File. */
juce::File presetSubFolder (const juce::String& subFolder)
{
    const auto presets = getPresetsFolder();
    // An empty or blank text stands for the presets folder itself.
    const auto folder = subFolder.trim().isEmpty() ? presets : presets.getChildFile (subFolder.trim());
    // A text leading upward, such as "../Other", gives a folder outside the presets folder and so
    // the default File.
    return folder == presets || isInsideFolder (folder, presets) ? folder : juce::File();
}

juce::StringArray sorted (juce::StringArray names)
{
    names.sortNatural();
    return names;
}
} // namespace

juce::String presetFilePath (const juce::String& path, const juce::File& base)
{
    const auto folder = base == juce::File() ? getPresetsFolder() : base;
    // A relative path is taken as already relative to the folder and only loses its extension.
    if (! juce::File::isAbsolutePath (path))
        return withoutPresetExtension (path);

    const juce::File file (path);
    if (! isInsideFolder (file, folder))
        return withoutPresetExtension (path);
    return withoutPresetExtension (file.getRelativePathFrom (folder));
}

juce::StringArray listPresetNames (const juce::String& subFolder)
{
    juce::StringArray names;
    const auto folder = presetSubFolder (subFolder);
    if (folder == juce::File())
        return names;
    // Only the folder itself is searched, not its sub-folders.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, presetPattern))
        names.add (file.getFileNameWithoutExtension());
    return sorted (names);
}

juce::StringArray listPackageFolders()
{
    juce::StringArray names;
    for (const auto& folder : getPresetsFolder().findChildFiles (juce::File::findDirectories, false))
        if (! folder.findChildFiles (juce::File::findFiles, false, presetPattern).isEmpty())
            names.add (folder.getFileName());
    return sorted (names);
}

juce::Array<juce::File> findNewPresetFiles (const std::function<bool()>& shouldStop)
{
    // Only the file of each found pair is kept.
    auto found = TagBrowserDataModel::findPresetFiles (getNewPresetsFolder(), presetPattern, shouldStop);
    juce::Array<juce::File> files;
    files.ensureStorageAllocated ((int)found.size());
    for (const auto& [file, modified] : found)
        files.add (file);
    // The order of sorted names; files of the same name keep the walk's (path) order.
    std::stable_sort (files.begin(), files.end(),
                      [] (const juce::File& a, const juce::File& b)
                      { return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension()) < 0; });
    return files;
}

juce::StringArray listNewPresets()
{
    juce::StringArray names;
    // Already in name order from findNewPresetFiles; this walk runs without a stop check.
    for (const auto& file : findNewPresetFiles())
        names.add (file.getFileNameWithoutExtension());
    return names;
}

juce::String pickFirstExistingPreset (const juce::String& subFolder)
{
    const auto names = listPresetNames (subFolder);
    const auto folder = presetSubFolder (subFolder);
    // A listed name whose file is no longer on disk is passed over.
    for (const auto& name : names)
        if (folder.getChildFile (name + ".pge").existsAsFile())
            return name;
    // When no listed file exists, the last name in sorted order is returned: "Bass 10" of "Bass 2"
    // and "Bass 10".
    return names.isEmpty() ? juce::String() : names[names.size() - 1];
}
