#include "storage/LoadSave.h"

#include "base/UserFolders.h"

void createUserFolders()
{
    // In this order; a folder that cannot be made is left to its users.
    const auto& f = UserFolders::get();
    for (const auto& folder : { f.productDataFolder, f.patternsFolder, f.presetsNewFolder, f.presetsFolder, f.settingsFolder,
                                f.dataFolder, f.sharedDataFolder, f.lastChordProgressionsFolder, f.ownChordProgressionsFolder })
        if (! folder.isDirectory())
            folder.createDirectory();
}

LoadSave::LoadSave (SettingsHost& settingsHost, const juce::String& word, const juce::String& version)
    : settings (settingsHost),
      productWord (word),
      versionText (version)
{
}
