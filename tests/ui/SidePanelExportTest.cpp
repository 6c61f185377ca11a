/*
 * Tests the side panel's MIDI export and its report text, driving GeneratorModel through
 * SidePanelFixture while ScriptedDialogs answer the user dialogs. Each test loads a small library
 * of factory parts and starts an export in one of three ways: by the panel button, by a request
 * during a background pass, or on its own thread with a progress object. Afterwards every written
 * file is read back with StrictMidiFileReader. Two tests park a step of the work on atomic flags,
 * so a request or cancel lands at a fixed point however fast the machine runs.
 */
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/StrictMidiFileReader.h"
#include "ui/SidePanelFixture.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
class SidePanelExportTest : public SidePanelFixture
{
protected:
    // The folder is emptied first so files left by another run are not counted.
    SidePanelExportTest()
    {
        pluginModel.getLoadSave().setUserDialogs (&dialogs);
        folder.deleteRecursively();
        folder.createDirectory();
    }

    // Generation stops and the panel goes before the dialogs are detached. The pointer is cleared
    // while the ScriptedDialogs member still exists.
    ~SidePanelExportTest() override
    {
        generator.stopGeneration();
        panel.reset();
        pluginModel.getLoadSave().setUserDialogs (nullptr);
        folder.deleteRecursively();
    }

    /** The first count parts of the factory library, as a library of their own. */
    bool loadFactoryParts (int count)
    {
        // A copy of the factory list, taken before loading the text replaces it.
        const auto patches = generator.getPatches();
        if (patches.size() < count)
            return false;
        juce::String text;
        for (int i = 0; i < count; ++i)
            text << patches[i]->getScript() << "\n---\n";
        generator.loadPatchLibraryFromText (text);
        // Gives the loaded parts a chord progression to generate against.
        generator.getChordProgressionModel().setExampleProgression();
        return generator.getNumPatches() == count;
    }

    /** Every file in the folder read by the strict reader; the names of the unreadable ones. */
    juce::StringArray unreadableFiles (int& files, int& notes)
    {
        juce::StringArray bad;
        files = notes = 0;
        // The search is recursive, so files in subfolders count too.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        {
            ++files;
            juce::MemoryBlock bytes;
            StrictMidiFileReader reader;
            // A file is bad for a wrong extension, for bytes that cannot be loaded, or for a
            // strict-reader rejection.
            if (file.getFileExtension() != ".mid" || ! file.loadFileAsData (bytes) || ! reader.read (bytes))
                bad.add (file.getFileName() + ": " + reader.error);
            // Note-ons are added even for files reported as bad.
            notes += reader.noteOns;
        }
        return bad;
    }

    ScriptedDialogs dialogs;
    const juce::File folder = TestHome::folder().getChildFile ("side panel export");
};
} // namespace

TEST_F (SidePanelExportTest, ExportButtonWritesOneReadableFilePerPartAndReportsTheCount)
{
    if (! loadFactoryParts (5))
        GTEST_SKIP() << "the library has too few patches";
    // Answers are consumed in order: the folder for the directory chooser, then 0 for the
    // export-option question.
    dialogs.chosenFiles.push_back (folder);
    dialogs.answers.push_back (0); // "No": all files in the folder itself

    openPanel().getExportButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! dialogs.messages.isEmpty(); }, 60000));

    ASSERT_EQ (dialogs.questions.size(), 2);
    EXPECT_TRUE (dialogs.questions[0].startsWith ("Select MIDI export directory... ")) << dialogs.questions[0];
    EXPECT_EQ (dialogs.questions[1], "Export option");
    // Exactly one message, holding the count and the folder.
    EXPECT_EQ (dialogs.messages, juce::StringArray ("MIDI export: 5 MIDI files were written to:\n" + folder.getFullPathName()));
    int files = 0, notes = 0;
    EXPECT_EQ (unreadableFiles (files, notes), juce::StringArray());
    EXPECT_EQ (files, 5);
    EXPECT_GT (notes, 5);
    // One file per part, named from its legal file name plus ".mid", directly in the folder
    // because of the "No" answer.
    for (auto* patch : generator.getPatches())
        EXPECT_TRUE (folder.getChildFile (juce::File::createLegalFileName (patch->getName()) + ".mid").existsAsFile())
            << patch->getName();
}

TEST_F (SidePanelExportTest, AnExportAskedForDuringABackgroundPassRunsAfterIt)
{
    if (! loadFactoryParts (4))
        GTEST_SKIP() << "the library has too few patches";
    generator.resetGeneratedState();
    for (auto* patch : generator.getPatches())
        patch->setShowing (true);

    // The background pass is held at its first result until the export has been asked for, so the
    // request always lands during the pass, however fast the machine renders.
    struct Gate
    {
        std::atomic<bool> held{ false }, released{ false };
    };
    // The shared pointer is captured by value, so the gate lives as long as the hook that uses it.
    const auto gate = std::make_shared<Gate>();
    // Only the first call sees held as false; it sets held and waits until released. Later calls
    // return at once because exchange returns true.
    generator.resultCheckHook = [gate] (PatchModel&)
    {
        if (gate->held.exchange (true))
            return;
        while (! gate->released.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };
    generator.startGeneration (true, true, false, {});
    // Once held is set, the pass is parked in its first result check, so it must still be running.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return gate->held.load(); }, 30000));
    EXPECT_TRUE (generator.isGenerationRunning());

    generator.writeToSubfolders = false;
    generator.startMidiExport (folder.getFullPathName());
    // Released only after startMidiExport has returned, so the request was made mid-pass; the
    // report must still count all 4 parts.
    gate->released = true;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! dialogs.messages.isEmpty(); }, 60000));
    EXPECT_TRUE (dialogs.messages[0].startsWith ("MIDI export: 4 MIDI files were written")) << dialogs.messages[0];
}

TEST_F (SidePanelExportTest, CancellingStopsWithinASecondAndLeavesOnlyWholeFiles)
{
    if (! loadFactoryParts (12))
        GTEST_SKIP() << "the library has too few patches";

    // What the progress window does: its thread runs the pass; cancel asks the pass to stop. The
    // pass is held as it reports its second file, so that the cancel always lands after the first
    // file and before the last, however fast the files are written.
    struct CancellableProgress : GenerationProgress
    {
        // The second report blocks until released, after the first file and before the last of 12.
        void setProgress (double) override
        {
            if (++reports != 2)
                return;
            held = true;
            while (! released.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        // The pass polls this to see the cancel.
        bool shouldExit() const override { return cancelled.load(); }
        int reports = 0;
        std::atomic<bool> cancelled{ false }, held{ false }, released{ false };
    } progress;

    generator.writeToSubfolders = false;
    std::atomic<bool> finished{ false };
    // Runs the export pass here, doing what the progress window's thread would do.
    std::thread pass (
        [&]
        {
            generator.generateAllPatches (true, &progress, folder.getFullPathName());
            finished = true;
        });

    const auto waitStart = juce::Time::getMillisecondCounterHiRes();
    // Also stops waiting if the pass finished without reaching the hold, or after 60 seconds.
    while (! progress.held.load() && ! finished.load() && juce::Time::getMillisecondCounterHiRes() - waitStart < 60000)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const auto cancelTime = juce::Time::getMillisecondCounterHiRes();
    // Both the cancel flag and the model's stop request are set before the pass is released, so it
    // sees them as soon as it resumes.
    progress.cancelled = true;
    pluginModel.requestStop();
    progress.released = true;
    // Waits up to 5 seconds so a slow stop is measured rather than hanging; the bound checked
    // below is 1 second.
    while (! finished.load() && juce::Time::getMillisecondCounterHiRes() - cancelTime < 5000)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const auto stoppedAfter = juce::Time::getMillisecondCounterHiRes() - cancelTime;
    // Joined even after a timeout: destroying a joinable std::thread would call std::terminate.
    pass.join();

    EXPECT_LT (stoppedAfter, 1000.0);
    int files = 0, notes = 0;
    EXPECT_EQ (unreadableFiles (files, notes), juce::StringArray()) << "no partial or temporary file";
    EXPECT_GE (files, 1);
    EXPECT_LT (files, 12) << "the pass ended early";
    // The model's own count must match the files on disk.
    EXPECT_EQ (files, generator.getLastExportWritten());
    // Clears the stop request so the model is not left stopped.
    pluginModel.clearStopRequest();
}

TEST (ExportReport, SaysWhatWasWrittenAndWhatFailed)
{
    // Arguments: files written, names that failed, folder, whether cancelled, and optionally the
    // number of files planned and the reason for stopping.
    EXPECT_EQ (GeneratorModel::makeExportReport (1, {}, "/x", false), "1 MIDI file was written to:\n/x");
    EXPECT_EQ (GeneratorModel::makeExportReport (2, { "a", "b" }, "/x", true),
               "The export was cancelled.\n\n2 MIDI files were written to:\n/x\n\n2 files could not be written:\na\nb");
    // Stopped by the plug-in before every file was tried: how far it got and why.
    EXPECT_EQ (GeneratorModel::makeExportReport (2, { "a" }, "/x", false, 6, "the chord progression changed"),
               "The MIDI export stopped after 2 of 6 files: the chord progression changed.\n\n2 MIDI files were written "
               "to:\n/x\n\n1 file could not be written:\na");
    // When every planned file was written, the reason is left out of the report.
    EXPECT_EQ (GeneratorModel::makeExportReport (3, {}, "/x", false, 3, "ignored once all were tried"),
               "3 MIDI files were written to:\n/x");
    juce::StringArray many;
    for (int i = 0; i < 20; ++i)
        many.add (juce::String (i));
    // With 20 failures, names 0 to 11 are listed and the rest are summarised: 20 − 12 = 8 more.
    EXPECT_TRUE (GeneratorModel::makeExportReport (0, many, "/x", false).endsWith ("\n11\n… and 8 more"));
}
