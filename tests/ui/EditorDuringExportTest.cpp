// The editor opened and closed while a MIDI export writes its files on the export's thread: the
// window's own patch, and others made on the message thread, count their names while the export
// sorts files into subfolders by those counts.
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST (EditorDuringExport, OpeningTheEditorLeavesTheExportItsFolders)
{
    ScriptedDialogs dialogs;
    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    auto& generator = model.getGeneratorModel();
    model.getLoadSave().setUserDialogs (&dialogs);
    // On the patches page, where the export is started.
    generator.getChordProgressionModel().setExampleProgression();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return generator.getPageIndex() == 1; }));
    generator.setPageIndex (2);

    juce::String library;
    for (const auto* name : { "Bass", "Lead", "Bass", "Pad", "Bass", "Lead" })
        library << "Name: " << name << "\nNumberOfBeats: 1024\nPage 1:\nIfEventChordChange_(0, 1, 0): Action noOperation\n---\n";
    generator.loadPatchLibraryFromText (library);

    const auto folder = TestHome::folder().getChildFile ("export during editor");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    generator.writeToSubfolders = true;
    generator.startGeneration (true, false, true, folder.getFullPathName());
    ASSERT_TRUE (generator.isGenerationRunning());

    // The window comes and goes while the files are written, and patches made on this thread
    // meanwhile count the names the export sorts by. Both were given out more than once already,
    // so where the files go stays the same.
    while (generator.isGenerationRunning())
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        for (const auto* name : { "Bass", "Lead" })
            PatchModel (model, generator).setScript (juce::String ("Name: ") + name + "\n");
        pumpMessagesUntil ([] { return false; }, 10);
    }
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! dialogs.messages.isEmpty(); }, 60000));
    EXPECT_EQ (generator.getLastExportWritten(), 6) << dialogs.messages[0];

    juce::StringArray written;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        written.add (file.getRelativePathFrom (folder));
    written.sort (false);
    EXPECT_EQ (written, juce::StringArray ({ "Bass/002 Bass.mid", "Bass/003 Bass.mid", "Bass/Bass.mid", "Lead/002 Lead.mid",
                                             "Lead/Lead.mid", "Pad.mid" }));
}
