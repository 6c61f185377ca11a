#include "storage/LoadSave.h"

#include "core/UserFolders.h"

void createUserFolders()
{
    getPatternsFolder().createDirectory();
    UserFolders::get().sharedDataFolder.createDirectory();
    getOwnChordProgressionsFolder().createDirectory();
}

LoadSave::LoadSave (PluginModel& model, const juce::String& word, const juce::String& version)
    : pluginModel (model),
      productWord (word),
      versionText (version)
{
}
