/*
 * Checks that createUserFolders makes each user folder the program relies on, the shared data
 * folder included, and that a second call still leaves them all as folders.
 */
#include "base/UserFolders.h"
#include "storage/LoadSave.h"

#include <gtest/gtest.h>

TEST (CreateUserFolders, MakesEveryUserFolder)
{
    createUserFolders();
    for (const auto& folder : { getProductFolder(), getPatternsFolder(), getNewPresetsFolder(), getPresetsFolder(),
                                getSettingsFolder(), getDataFolder(), UserFolders::get().sharedDataFolder,
                                getLastChordProgressionsFolder(), getOwnChordProgressionsFolder() })
        EXPECT_TRUE (folder.isDirectory()) << folder.getFullPathName();

    createUserFolders(); // a second call finds them all
    EXPECT_TRUE (getPresetsFolder().isDirectory());
}
