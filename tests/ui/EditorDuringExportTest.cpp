// The editor opened and closed while a MIDI export writes its files on the export's thread: the
// window's own patch, and another made on the message thread, count their names while the export
// sorts files into subfolders by those counts.
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

    // Before the export files its first "Bass" it waits until this thread has made another patch of
    // that name, which counts it once more (it was given out more than once already, so where the
    // files go stays the same). The threads hand over through relaxed flags, which order nothing:
    // the count and the export's read of it meet only in the counts' own lock.
    std::atomic<bool> exportWaits{ false }, counted{ false };
    generator.resultCheckHook = [&] (PatchModel& patch)
    {
        if (patch.getBaseName() != "Bass" || exportWaits.exchange (true, std::memory_order_relaxed))
            return;
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (! counted.load (std::memory_order_relaxed) && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
    };

    const auto folder = TestHome::folder().getChildFile ("export during editor");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    generator.writeToSubfolders = true;
    generator.startGeneration (true, false, true, folder.getFullPathName());
    ASSERT_TRUE (generator.isGenerationRunning());

    // The window comes and goes while the files are written.
    while (generator.isGenerationRunning())
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        if (exportWaits.load (std::memory_order_relaxed) && ! counted.load (std::memory_order_relaxed))
        {
            const int written = generator.getLastExportWritten();
            PatchModel (model, generator).setScript ("Name: Bass\n");
            counted.store (true, std::memory_order_relaxed);
            // No message is handled until the export has filed that patch: none of them may order
            // the count before the export's read.
            while (generator.getLastExportWritten() == written && generator.isGenerationRunning())
                std::this_thread::yield();
        }
        pumpMessagesUntil ([] { return false; }, 10);
    }
    generator.resultCheckHook = nullptr;
    EXPECT_TRUE (counted.load()) << "the export filed no \"Bass\"";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! dialogs.messages.isEmpty(); }, 60000));
    EXPECT_EQ (generator.getLastExportWritten(), 6) << dialogs.messages[0];

    juce::StringArray written;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        written.add (file.getRelativePathFrom (folder));
    written.sort (false);
    EXPECT_EQ (written, juce::StringArray ({ "Bass/002 Bass.mid", "Bass/003 Bass.mid", "Bass/Bass.mid", "Lead/002 Lead.mid",
                                             "Lead/Lead.mid", "Pad.mid" }));
}
