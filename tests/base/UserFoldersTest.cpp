/*
 * Checks that the folder getters only compute paths, without creating anything. The paths lie
 * below the documents folder, which the test support places inside the test home. Embedded
 * resources must be found by their exact names and nothing else.
 */
#include "base/UserFolders.h"
#include "base/EmbeddedResources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST (UserFolders, LocationsBelowTheDocumentsFolderAndNothingCreated)
{
    // Asking for the locations touches no disk (other tests of this process may have made folders).
    const auto existedBefore = getProductFolder().exists() || getLastChordProgressionsFolder().exists();
    const auto docs = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (getSettingsFolder(), docs.getChildFile ("Brightmoss/Corvalis/settings"));
    EXPECT_EQ (getLastChordProgressionsFolder(), docs.getChildFile ("Brightmoss/Shared/lastChordProgressions"));
    EXPECT_EQ (getOwnChordProgressionsFolder(), docs.getChildFile ("Brightmoss/Shared/own chord progressions"));
    EXPECT_EQ (getThemesFolder(), docs.getChildFile ("Brightmoss/Corvalis/themes"));
    // true selects the shared documents location instead of the user's.
    EXPECT_EQ (userDataFolder ("Corvalis", true),
               juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory).getChildFile ("Brightmoss/Corvalis"));
    EXPECT_TRUE (docs.isAChildOf (TestHome::folder()));
    EXPECT_EQ (getCurrentPresetFolder(), getPresetsFolder());
    // Compared with the state recorded before the getters ran, so the check holds whether or not
    // other tests made the folders.
    EXPECT_EQ (getProductFolder().exists() || getLastChordProgressionsFolder().exists(), existedBefore);

    // Pins the count and both ends of the colour table, so an entry added, dropped or moved at
    // either end is noticed.
    EXPECT_EQ (extraDataColours.size(), 10u);
    EXPECT_EQ (extraDataColours.front(), 0xFFE6194Bu);
    EXPECT_EQ (extraDataColours.back(), 0xFFA9A9A9u);
}

TEST (EmbeddedResources, LookupByExactName)
{
    int size = -1;
    const auto* text = getEmbeddedResource ("variablesCorvalis_txt", size);
    ASSERT_NE (text, nullptr);
    ASSERT_GT (size, 0);
    // The first 25 bytes are exactly the text's first line.
    EXPECT_TRUE (juce::String (text, 25) == "testString = hello, world");
    // A zero byte follows the data without being counted in size, so the data can also be read as
    // a C string.
    EXPECT_EQ (text[size], 0);

    // Names that differ by a dot or by case, the empty name and an unknown name all miss, and each
    // miss resets size from -1 to 0.
    for (const char* name : { "variablesCorvalis.txt", "VariablesCorvalis_txt", "", "nothing" })
    {
        size = -1;
        EXPECT_EQ (getEmbeddedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
    // A null name gives null instead of failing.
    EXPECT_EQ (getEmbeddedResource (nullptr, size), nullptr);

    ASSERT_NE (getEmbeddedResource ("factorydataCorvalis_zip", size), nullptr);
    EXPECT_GT (size, 22);
}
