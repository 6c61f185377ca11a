/*
 * Checks how a patch keeps its part and its temporary MIDI files. A snapshot taken before a new
 * part arrives keeps its own content while the version goes up by one. Every exported temporary
 * file stays in the patch's folder until the patch is destroyed. A failed export leaves the list
 * of files and the last file as they were. The fixture gives each test an emptied folder and a
 * one-note part, and deletes the folder again when the test ends.
 */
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
        // Emptying the folder first keeps files from an earlier run out of the file counts the
        // tests make.
        folder.deleteRecursively();
        folder.createDirectory();
        // The temporary folder has to be set before any export, since every test exports into it.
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
    // The version is read before the new part arrives, so the check is for exactly one step.
    const auto before = patch.getMidiFileVersion();
    const auto snapshot = patch.getMidiFileSnapshot();
    patch.setMidiFile (makeMidiFile ({ { 72, 0, 48 }, { 74, 48, 96 } }));

    EXPECT_EQ (patch.getMidiFileVersion(), before + 1);
    ASSERT_EQ (snapshot->getNumTracks(), 1);
    // The one-note part gives two events (note on and note off) and the two-note part gives four,
    // so the event counts tell the old part from the new.
    EXPECT_EQ (snapshot->getTrack (0)->getNumEvents(), 2);
    EXPECT_EQ (patch.getMidiFileSnapshot()->getTrack (0)->getNumEvents(), 4);
}

// A host may read any earlier drop at any time: every file stays until the patch goes.
TEST_F (PatchModelFileTest, EveryTemporaryFileStaysUntilThePatchGoes)
{
    auto dragged = std::make_unique<PatchModel> (pluginModel, pluginModel.getGeneratorModel());
    dragged->setTemporaryFolder (folder);
    dragged->setMidiFile (makeMidiFile ({ { 60, 0, 96 } }));
    juce::StringArray written;
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_TRUE (dragged->exportMidiToTemporaryFile());
        written.add (dragged->getLastTemporaryFile());
    }
    // Each export adds a new file, and the list keeps all eight in the order they were written.
    EXPECT_EQ (dragged->getTemporaryFiles(), written);
    for (const auto& path : written)
    {
        const juce::File file (path);
        EXPECT_TRUE (file.existsAsFile()) << path;
        EXPECT_EQ (file.getParentDirectory(), folder) << path;
        EXPECT_TRUE (file.getFileName().matchesWildcard ("midi-*.mid", false)) << path;
    }

    // Destroying the patch must take every file it wrote with it, leaving the folder without
    // files.
    dragged.reset();
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (PatchModelFileTest, AFailedExportLeavesNothingBehind)
{
    ASSERT_TRUE (patch.exportMidiToTemporaryFile());
    const auto earlier = patch.getLastTemporaryFile();

    // A plain file where the folder should be makes the next export fail.
    const auto notAFolder = folder.getChildFile ("plain file");
    notAFolder.replaceWithText ("x");
    patch.setTemporaryFolder (notAFolder);
    EXPECT_FALSE (patch.exportMidiToTemporaryFile());
    EXPECT_EQ (patch.getLastTemporaryFile(), earlier);
    // The earlier file stays listed exactly once, and the failed attempt adds nothing.
    EXPECT_EQ (patch.getTemporaryFiles(), juce::StringArray (earlier));
}
