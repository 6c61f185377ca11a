#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class PatchModelFileTest : public testing::Test
{
protected:
    PatchModelFileTest()
    {
        folder.deleteRecursively();
        folder.createDirectory();
        patch.setTemporaryFolder (folder);
        patch.setMidiFile (makeMidiFile ({ { 60, 0, 96 } }));
    }
    ~PatchModelFileTest() override { folder.deleteRecursively(); }

    PluginModel pluginModel;
    PatchModel patch{ pluginModel, pluginModel.getGeneratorModel() };
    juce::File folder = TestHome::folder().getChildFile ("patch-temporary-files");
};
} // namespace

// A reader keeps the part it took while a generation sets a new one.
TEST_F (PatchModelFileTest, ASnapshotStaysAsItWasWhenANewPartArrives)
{
    const auto before = patch.getMidiFileVersion();
    const auto snapshot = patch.getMidiFileSnapshot();
    patch.setMidiFile (makeMidiFile ({ { 72, 0, 48 }, { 74, 48, 96 } }));

    EXPECT_EQ (patch.getMidiFileVersion(), before + 1);
    ASSERT_EQ (snapshot->getNumTracks(), 1);
    EXPECT_EQ (snapshot->getTrack (0)->getNumEvents(), 2);
    EXPECT_EQ (patch.getMidiFileSnapshot()->getTrack (0)->getNumEvents(), 4);
}

TEST_F (PatchModelFileTest, OnlyTheNewestTemporaryFilesStay)
{
    juce::StringArray written;
    for (int i = 0; i < PatchModel::temporaryFilesKept + 3; ++i)
    {
        ASSERT_TRUE (patch.exportMidiToTemporaryFile());
        written.add (patch.getLastTemporaryFile());
    }
    const auto newest = juce::StringArray (written.begin() + 3, PatchModel::temporaryFilesKept);
    EXPECT_EQ (patch.getTemporaryFiles(), newest);
    for (int i = 0; i < written.size(); ++i)
        EXPECT_EQ (juce::File (written[i]).existsAsFile(), newest.contains (written[i])) << i;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), PatchModel::temporaryFilesKept);
}

TEST_F (PatchModelFileTest, AFailedExportLeavesNothingBehind)
{
    ASSERT_TRUE (patch.exportMidiToTemporaryFile());
    const auto earlier = patch.getLastTemporaryFile();

    const auto notAFolder = folder.getChildFile ("plain file");
    notAFolder.replaceWithText ("x");
    patch.setTemporaryFolder (notAFolder);
    EXPECT_FALSE (patch.exportMidiToTemporaryFile());
    EXPECT_EQ (patch.getLastTemporaryFile(), earlier);
    EXPECT_EQ (patch.getTemporaryFiles(), juce::StringArray (earlier));
}
