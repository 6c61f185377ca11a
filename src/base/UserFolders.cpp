/*
 * Locates the product's folders under the documents folder, builds them once into a static
 * UserFolders and hands them out through free getters. isInsideFolder compares paths as text. The
 * current preset folder is shared, changeable state: it starts as the presets folder, is read and
 * written under one lock, and setCurrentPresetFolder accepts only existing folders strictly inside
 * the presets folder.
 */
#include "base/UserFolders.h"

juce::File userDataFolder (const juce::String& name, bool useCommonDocuments)
{
    // The shared documents folder for all users or the user's own, then a fixed vendor folder,
    // then name.
    const auto base = juce::File::getSpecialLocation (useCommonDocuments ? juce::File::commonDocumentsDirectory
                                                                         : juce::File::userDocumentsDirectory);
    return base.getChildFile ("Brightmoss").getChildFile (name);
}

const UserFolders& UserFolders::get()
{
    // A function-local static is built once, on first call, even when threads race; every later
    // call returns the same paths.
    static const UserFolders folders = []
    {
        UserFolders f;
        f.productDataFolder = userDataFolder ("Corvalis", false);
        f.patternsFolder = f.productDataFolder.getChildFile ("patterns");
        f.presetsNewFolder = f.productDataFolder.getChildFile ("presets_new");
        f.presetsFolder = f.productDataFolder.getChildFile ("presets");
        f.dataFolder = f.productDataFolder.getChildFile ("data");
        f.settingsFolder = f.productDataFolder.getChildFile ("settings");
        f.themesFolder = f.productDataFolder.getChildFile ("themes");
        f.sharedDataFolder = userDataFolder ("Shared", false);
        f.lastChordProgressionsFolder = f.sharedDataFolder.getChildFile ("lastChordProgressions");
        f.ownChordProgressionsFolder = f.sharedDataFolder.getChildFile ("own chord progressions");
        return f;
    }();
    return folders;
}

bool isInsideFolder (const juce::File& file, const juce::File& folder)
{
    const auto folderPath = folder.getFullPathName();
    const auto path = file.getFullPathName();
    if (folderPath.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    const auto prefix =
        folderPath.endsWith (juce::File::getSeparatorString()) ? folderPath : folderPath + juce::File::getSeparatorString();
    // The folder's path with one separator must be a prefix of the file's path, and the file's
    // path longer: for folder /a/b, /a/b/c is inside, /a/b itself and /a/bc are not. Only text is
    // compared; links are not followed.
    return path.length() > prefix.length() && path.startsWith (prefix);
}

juce::File getProductFolder()
{
    return UserFolders::get().productDataFolder;
}
juce::File getPatternsFolder()
{
    return UserFolders::get().patternsFolder;
}
juce::File getNewPresetsFolder()
{
    return UserFolders::get().presetsNewFolder;
}
juce::File getPresetsFolder()
{
    return UserFolders::get().presetsFolder;
}
juce::File getDataFolder()
{
    return UserFolders::get().dataFolder;
}
juce::File getSettingsFolder()
{
    return UserFolders::get().settingsFolder;
}
juce::File getThemesFolder()
{
    return UserFolders::get().themesFolder;
}
juce::File getLastChordProgressionsFolder()
{
    return UserFolders::get().lastChordProgressionsFolder;
}
juce::File getOwnChordProgressionsFolder()
{
    return UserFolders::get().ownChordProgressionsFolder;
}

namespace
{
juce::CriticalSection& currentPresetFolderLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::File& currentPresetFolderStorage()
{
    // The presets folder until setCurrentPresetFolder stores another.
    static juce::File folder = UserFolders::get().presetsFolder;
    return folder;
}
} // namespace

juce::File getCurrentPresetFolder()
{
    const juce::ScopedLock sl (currentPresetFolderLock());
    return currentPresetFolderStorage();
}

void setCurrentPresetFolder (const juce::File& folder)
{
    // A file stands for its folder; only existing folders strictly inside the presets folder are taken.
    auto chosen = folder.existsAsFile() ? folder.getParentDirectory() : folder;
    const auto presets = getPresetsFolder();
    if (! (chosen.isDirectory() && isInsideFolder (chosen, presets)))
        chosen = presets;

    // Only the store takes the lock, so readers see the old folder or the new one whole.
    const juce::ScopedLock sl (currentPresetFolderLock());
    currentPresetFolderStorage() = chosen;
}

const std::array<juce::uint32, 10> extraDataColours{ 0xFFE6194B, 0xFFF58231, 0xFFFFE119, 0xFFBFEF45, 0xFF3CB44B,
                                                     0xFF42D4F4, 0xFF4363D8, 0xFF911EB4, 0xFFF032E6, 0xFFA9A9A9 };
