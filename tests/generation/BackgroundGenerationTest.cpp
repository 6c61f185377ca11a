#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** Progress of an export pass, cancelled after a number of patches when asked. */
struct RecordingProgress : GenerationProgress
{
    void setProgress (double value) override { values.add (value); }
    bool shouldExit() const override { return cancelAfter >= 0 && values.size() > cancelAfter; }

    juce::Array<double> values;
    int cancelAfter = -1;
};

/** The note events of a file's first track as text, in order. */
juce::StringArray loopNotesOf (const juce::MidiFile& file)
{
    juce::StringArray notes;
    if (file.getNumTracks() > 0)
        for (const auto* holder : *file.getTrack (0))
            if (holder->message.isNoteOnOrOff())
                notes.add (juce::String (holder->message.getTimeStamp()) + " " + holder->message.getDescription());
    return notes;
}

class BackgroundGenerationTest : public testing::Test
{
protected:
    BackgroundGenerationTest() { generator.getChordProgressionModel().setExampleProgression(); }

    /** Patches of the given names and beats; reading chord events keeps the beats as given. */
    void load (const juce::StringArray& names, int beats = 8)
    {
        juce::String text;
        for (const auto& name : names)
            text << "Name: " << name << "\nNumberOfBeats: " << beats
                 << "\nPage 1:\nIfEventChordChange_(0, 1, 0): Action noOperation\n---\n";
        generator.loadPatchLibraryFromText (text);
    }

    /** Every patch out of date and showing, so that a pass renders them all. */
    void makeAllDue()
    {
        generator.resetGeneratedState();
        for (auto* patch : generator.getPatches())
            patch->setShowing (true);
    }

    bool waitForPasses (int count, int timeoutMs = 10000)
    {
        return pumpMessagesUntil ([&] { return generator.getNumPassesRun() >= count && ! generator.isGenerationRunning(); },
                                  timeoutMs);
    }

    PluginModel pluginModel;
    GeneratorModel& generator = pluginModel.getGeneratorModel();
};
} // namespace

TEST_F (BackgroundGenerationTest, ThePassStartsOnTheTwelfthCallbackAfterTheLastRequest)
{
    load ({ "a", "b" });
    // On the patches page, where the host hears the active patch.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return generator.getPageIndex() == 1; }));
    generator.setPageIndex (2);
    makeAllDue();
    auto& timer = generator.getDebounceTimer();

    generator.startGeneration (true, true, false, {});
    for (int i = 0; i < 5; ++i)
        timer.timerCallback();
    generator.startGeneration (true, true, false, {}); // the countdown starts again
    EXPECT_EQ (timer.getCountdown(), 10);
    for (int i = 0; i < 11; ++i)
        timer.timerCallback();
    EXPECT_FALSE (generator.isGenerationRunning());
    EXPECT_EQ (generator.getNumPassesRun(), 0);

    timer.timerCallback();
    EXPECT_EQ (timer.getCountdown(), GeneratorTaskTimer::idle);
    ASSERT_TRUE (waitForPasses (1));
    for (auto* patch : generator.getPatches())
        EXPECT_TRUE (patch->isGenerated());
    // Without an active patch the first one rendered becomes active, and the host hears it.
    EXPECT_EQ (generator.getActivePatch(), generator.getPatches()[0]);
    EXPECT_GT (generator.getDawSyncedMidiFilePlayer().getMidiFile().getNumTracks(), 0);
    EXPECT_EQ (loopNotesOf (generator.getDawSyncedMidiFilePlayer().getMidiFile()),
               loopNotesOf (generator.getPatches()[0]->getMidiFile()));
}

TEST_F (BackgroundGenerationTest, OnTheEditPageAPassMakesAPatchActiveWhileTheChordsPlayOn)
{
    load ({ "a", "b" });
    ASSERT_TRUE (pumpMessagesUntil ([this] { return generator.getPageIndex() == 1; }));
    auto& loop = generator.getDawSyncedMidiFilePlayer();
    const auto chords = loopNotesOf (generator.getChordProgressionModel().getCurrentSequence());
    ASSERT_FALSE (chords.isEmpty());
    ASSERT_EQ (loopNotesOf (loop.getMidiFile()), chords);

    makeAllDue();
    generator.startGeneration (true, true, false, {});
    ASSERT_TRUE (waitForPasses (1));
    auto* first = generator.getPatches()[0];
    EXPECT_EQ (generator.getActivePatch(), first);
    EXPECT_EQ (loopNotesOf (loop.getMidiFile()), chords);

    // The patches page plays it.
    generator.setPageIndex (2);
    EXPECT_EQ (loopNotesOf (loop.getMidiFile()), loopNotesOf (first->getMidiFile()));
    EXPECT_NE (loopNotesOf (loop.getMidiFile()), chords);
}

TEST_F (BackgroundGenerationTest, ABurstOfRequestsStartsOnePass)
{
    load ({ "a", "b", "c" });
    makeAllDue();

    // The debounce is twelve callbacks of a 20 ms timer after the last request: each request
    // sets the countdown back, and the pass starts when it runs out, about 240 ms after the last
    // one and never before 200 ms. How late a loaded machine delivers the callbacks is no property
    // of the debounce, so the upper end is checked as the countdown, not as time.
    auto& debounce = generator.getDebounceTimer();
    double lastRequest = 0;
    for (int i = 0; i < 10; ++i)
    {
        generator.startGeneration (true, true, false, {});
        lastRequest = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (debounce.getCountdown(), 10);
        EXPECT_EQ (debounce.getTimerInterval(), 20);
        pumpMessagesUntil ([] { return false; }, 50);
    }
    EXPECT_EQ (generator.getNumPassesRun(), 0);
    ASSERT_TRUE (
        pumpMessagesUntil ([this] { return generator.isGenerationRunning() || generator.getNumPassesRun() > 0; }, 30000));
    EXPECT_EQ (debounce.getCountdown(), GeneratorTaskTimer::idle);
    EXPECT_FALSE (debounce.isTimerRunning());
    const auto waited = juce::Time::getMillisecondCounterHiRes() - lastRequest;
    EXPECT_GE (waited, 200.0);
    ASSERT_TRUE (waitForPasses (1));
    pumpMessagesUntil ([] { return false; }, 400);
    EXPECT_EQ (generator.getNumPassesRun(), 1);
}

TEST_F (BackgroundGenerationTest, ARequestDuringAPassLeadsToAnotherPass)
{
    // Long patches, so that the requests below arrive while the pass renders.
    load ({ "a", "b", "c", "d" }, 512);
    makeAllDue();
    generator.startGeneration (true, true, false, {});
    ASSERT_TRUE (pumpMessagesUntil ([this] { return generator.isGenerationRunning(); }, 30000));

    // The settings change meanwhile: the running pass may not mark its patches up to date.
    generator.setSwing (0.6);
    for (auto* patch : generator.getPatches())
        patch->setShowing (true);
    generator.startGeneration (true, true, false, {});

    // Generous time-outs: under the thread sanitizer on a small machine a pass takes seconds.
    ASSERT_TRUE (waitForPasses (2, 120000));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! generator.isGenerationRunning(); }, 120000));
    for (auto* patch : generator.getPatches())
        EXPECT_TRUE (patch->isGenerated()) << patch->getName();
}

TEST_F (BackgroundGenerationTest, StoppingAbortsARunningPassWithoutMarkingItsPatch)
{
    load ({ "a", "b" }, 4096);
    makeAllDue();
    generator.startGeneration (true, true, false, {});
    ASSERT_TRUE (pumpMessagesUntil ([this] { return generator.isGenerationRunning(); }, 30000));
    generator.stopGeneration();
    EXPECT_FALSE (generator.isGenerationRunning());
    EXPECT_FALSE (generator.getPatches()[1]->isGenerated());
    EXPECT_FALSE (pluginModel.isStopRequested());

    // Whoever stopped the pass goes first; the patches it left due are rendered by a pass after it
    // (two long patches: minutes under the thread sanitizer on a loaded machine).
    ASSERT_TRUE (pumpMessagesUntil ([this] { return generator.getPatches()[1]->isGenerated(); }, 300000));
    EXPECT_TRUE (generator.getPatches()[0]->isGenerated());
}

TEST_F (BackgroundGenerationTest, ExportWritesEveryAvailablePatchInsideTheFolder)
{
    generator.loadPatchLibraryFromText ("Name: Bass\nPage 1:\n---\nName: Bass\nPage 1:\n---\nName: A/B\nPage 1:\n---\n"
                                        "Name: ..\nPage 1:\n---\nName: Lead\nPage 1:\n---\nName: Pad\nPage 1:\n---\n");
    const auto folder = TestHome::folder().getChildFile ("export");
    folder.deleteRecursively();
    folder.createDirectory();
    // A folder in the way of one file: that file fails, the others are written.
    folder.getChildFile ("Lead.mid").createDirectory();

    generator.writeToSubfolders = true;
    RecordingProgress progress;
    generator.generateAllPatches (true, &progress, folder.getFullPathName());

    EXPECT_TRUE (folder.getChildFile ("Bass/Bass.mid").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Bass/002 Bass.mid").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("A B.mid").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Pad.mid").existsAsFile());
    EXPECT_FALSE (folder.getParentDirectory().getChildFile (".mid").exists());
    EXPECT_EQ (generator.getLastExportWritten(), 4);
    EXPECT_EQ (generator.getLastExportFailed(), 2); // ".." and the blocked "Lead"
    EXPECT_EQ (progress.values.getLast(), 1.0);

    // Every written file is a readable MIDI file; no temporary file is left behind.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        EXPECT_TRUE (midi.readFrom (in)) << file.getFullPathName();
        EXPECT_EQ (file.getFileExtension(), ".mid");
    }

    // Cancelling ends the pass before the next patch.
    generator.writeToSubfolders = false;
    const auto second = TestHome::folder().getChildFile ("export2");
    second.createDirectory();
    progress.values.clear();
    progress.cancelAfter = 2;
    generator.generateAllPatches (true, &progress, second.getFullPathName());
    // The first patch in order, "..", fails; the second is written; then the pass ends.
    EXPECT_EQ (second.findChildFiles (juce::File::findFiles, true).size(), 1);
    EXPECT_TRUE (folder.getChildFile ("Lead.mid").isDirectory());
}

TEST_F (BackgroundGenerationTest, TheExportAsksForItsFolderAndRemembersIt)
{
    load ({ "Bass", "Bass", "Lead" });
    ScriptedDialogs dialogs;
    pluginModel.getLoadSave().setUserDialogs (&dialogs);
    const auto folder = TestHome::folder().getChildFile ("chosen");
    folder.createDirectory();
    dialogs.chosenFiles.push_back (folder);
    dialogs.answers.push_back (0); // "No": no subfolders

    generator.startMidiExport ({});
    ASSERT_TRUE (waitForPasses (1));
    EXPECT_EQ (pluginModel.getStringVariable ("lastMidiExportFolder", {}), folder.getFullPathName());
    EXPECT_FALSE (generator.writeToSubfolders);
    EXPECT_TRUE (folder.getChildFile ("002 Bass.mid").existsAsFile());
    EXPECT_EQ (generator.getLastExportWritten(), 3);

    // Cancelled: nothing happens.
    generator.startMidiExport ({});
    pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_EQ (generator.getNumPassesRun(), 1);
    pluginModel.getLoadSave().setUserDialogs (nullptr);
}

namespace
{
juce::StringArray exportedFiles (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        names.add (file.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}
} // namespace

// Only "\\" and "/" leave a patch's name on its way to its export file: names that differ in any
// other character get files of their own, and every file stays inside the export folder.
TEST_F (BackgroundGenerationTest, ExportFilesKeepEveryCharacterOfTheNameButTheSeparators)
{
    generator.loadPatchLibraryFromText (
        "Name: C# minor, arp\nPage 1:\n---\nName: C minor arp\nPage 1:\n---\nName: a:b<c>|d?e*f\"g@h;i^j\nPage 1:\n---\n"
        "Name: ~Lead\nPage 1:\n---\nName: A\\B/C\nPage 1:\n---\nName: ...\nPage 1:\n---\nName: .\nPage 1:\n---\n"
        "Name: /\nPage 1:\n---\nName: Pad#\nPage 1:\n---\nName: Pad#\nPage 1:\n---\nName: Pad\nPage 1:\n---\n"
        "Name: Pad\nPage 1:\n---\nName: ~\nPage 1:\n---\nName: ~\nPage 1:\n---\nName: ..\nPage 1:\n---\n"
        "Name: ..\nPage 1:\n---\n");
    const auto folder = TestHome::folder().getChildFile ("export-names");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto around = folder.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false);

    generator.writeToSubfolders = true;
    RecordingProgress progress;
    generator.generateAllPatches (true, &progress, folder.getFullPathName());

    // A base name used twice has a subfolder of its own; ".." names none and stays in the folder.
    EXPECT_EQ (exportedFiles (folder),
               juce::StringArray ({ "....mid", "002 ...mid", "A B C.mid", "C minor arp.mid", "C# minor, arp.mid",
                                    "Pad#/002 Pad#.mid", "Pad#/Pad#.mid", "Pad/002 Pad.mid", "Pad/Pad.mid",
                                    "a:b<c>|d?e*f\"g@h;i^j.mid", "~/002 ~.mid", "~/~.mid", "~Lead.mid" }));
    EXPECT_EQ (folder.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false), around);
    // "." and the blank name of "/" get no file, and the report says so.
    EXPECT_EQ (generator.getLastExportFailed(), 3);
    EXPECT_EQ (generator.getLastExportWritten(), 13);
}

// Names that differ only in their separators meet in one file name: each still gets a file.
TEST_F (BackgroundGenerationTest, ExportNamesThatMeetInOneFileNameEachGetAFile)
{
    generator.loadPatchLibraryFromText ("Name: A/B\nPage 1:\n---\nName: A B\nPage 1:\n---\nName: A\\B\nPage 1:\n---\n"
                                        "Name: 002 A B\nPage 1:\n---\n");
    const auto folder = TestHome::folder().getChildFile ("export-meeting-names");
    folder.deleteRecursively();
    folder.createDirectory();

    generator.writeToSubfolders = false;
    RecordingProgress progress;
    for (int run = 0; run < 2; ++run) // a second export into the same folder replaces the first's files
    {
        generator.generateAllPatches (true, &progress, folder.getFullPathName());
        EXPECT_EQ (exportedFiles (folder), juce::StringArray ({ "002 A B.mid", "003 A B.mid", "004 A B.mid", "A B.mid" }));
        EXPECT_EQ (generator.getLastExportWritten(), 4);
        EXPECT_EQ (generator.getLastExportFailed(), 0);
    }
}

// Names that differ only in case meet in one file on a drive that ignores case (vfat, NTFS, a
// network share), where the later file would replace the earlier: each gets a file whose name
// no other file of the export has, in any case. Names that meet nothing keep theirs.
TEST_F (BackgroundGenerationTest, ExportNamesThatDifferOnlyInCaseEachGetAFileOnAnyDrive)
{
    struct CaseMeeting
    {
        const char* what;
        juce::StringArray names;
        bool subfolders;
        juce::StringArray expected;
    };
    const CaseMeeting cases[] = {
        { "two", { "Pad", "pad" }, false, { "002 pad.mid", "Pad.mid" } },
        { "three and another", { "pad", "Lead", "PAD", "Pad" }, false, { "002 Pad.mid", "003 pad.mid", "Lead.mid", "PAD.mid" } },
        { "in subfolders that meet",
          { "Pad", "Pad", "pad", "pad" },
          true,
          { "Pad/002 Pad.mid", "Pad/Pad.mid", "pad/002 002 pad.mid", "pad/003 pad.mid" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        load (c.names, 4);
        const auto folder = TestHome::folder().getChildFile ("export-case");
        folder.deleteRecursively();
        folder.createDirectory();

        generator.writeToSubfolders = c.subfolders;
        RecordingProgress progress;
        generator.generateAllPatches (true, &progress, folder.getFullPathName());

        const auto files = exportedFiles (folder);
        EXPECT_EQ (files, c.expected);
        EXPECT_EQ (generator.getLastExportWritten(), c.names.size());
        EXPECT_EQ (generator.getLastExportFailed(), 0);
        for (int i = 0; i < files.size(); ++i)
            for (int j = i + 1; j < files.size(); ++j)
                EXPECT_FALSE (files[i].equalsIgnoreCase (files[j])) << files[i] << " and " << files[j];
    }
}

TEST_F (BackgroundGenerationTest, AnExportWritesEveryPatchFromTheInputsItStartedWith)
{
    load ({ "a", "b", "c", "d", "e", "f" });
    const auto reference = TestHome::folder().getChildFile ("reference");
    const auto changed = TestHome::folder().getChildFile ("changed");
    for (const auto& folder : { reference, changed })
    {
        folder.deleteRecursively();
        folder.createDirectory();
    }
    RecordingProgress progress;
    generator.generateAllPatches (true, &progress, reference.getFullPathName());
    ASSERT_EQ (exportedFiles (reference).size(), 6);

    // The swing changes while the third patch renders (as a user moves the slider, or a host
    // restores a state on preset recall): the files stay those of the inputs of the start.
    struct ChangingProgress : RecordingProgress
    {
        void setProgress (double value) override
        {
            RecordingProgress::setProgress (value);
            if (values.size() == 3)
                generator->setSwing (0.7);
        }
        GeneratorModel* generator = nullptr;
    } changing;
    changing.generator = &generator;
    generator.generateAllPatches (true, &changing, changed.getFullPathName());

    EXPECT_EQ (generator.getLastExportWritten(), 6);
    const auto names = exportedFiles (changed);
    ASSERT_EQ (names, exportedFiles (reference));
    for (const auto& name : names)
        EXPECT_TRUE (changed.getChildFile (name).hasIdenticalContentTo (reference.getChildFile (name))) << name;

    // What was rendered for the old swing is not taken as up to date.
    EXPECT_EQ (generator.getSwing(), 0.7);
    for (auto* patch : generator.getPatches())
        EXPECT_FALSE (patch->isGenerated()) << patch->getName();
}

TEST_F (BackgroundGenerationTest, AnExportThatIsStoppedSaysHowFarItGotAndWhy)
{
    load ({ "a", "b", "c", "d", "e", "f" }, 2048);
    ScriptedDialogs dialogs;
    pluginModel.getLoadSave().setUserDialogs (&dialogs);
    const auto folder = TestHome::folder().getChildFile ("stopped");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto state = generator.createStateXml();

    generator.startGeneration (true, false, true, folder.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil ([this] { return generator.getLastExportWritten() >= 1; }, 120000));
    // The host restores a state while the export runs.
    generator.setStateFromXml (*state);
    EXPECT_FALSE (generator.isGenerationRunning());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! dialogs.messages.isEmpty(); }, 30000));
    const auto written = generator.getLastExportWritten();
    EXPECT_LT (written, 6);
    EXPECT_EQ (exportedFiles (folder).size(), written);
    EXPECT_TRUE (dialogs.messages[0].contains (juce::String (written) + " of 6")) << dialogs.messages[0];
    EXPECT_TRUE (dialogs.messages[0].contains ("state")) << dialogs.messages[0];
    pluginModel.getLoadSave().setUserDialogs (nullptr);
}

TEST_F (BackgroundGenerationTest, ASettingChangedWhileAResultIsTakenLeavesItOutOfDate)
{
    load ({ "a" });
    makeAllDue();
    auto* patch = generator.getPatches()[0];
    // The patches page, where the host hears the active patch.
    pumpMessagesUntil ([this] { return generator.getPageIndex() == 1; });
    generator.setPageIndex (2);
    generator.setActivePatchModel (patch);
    auto& player = generator.getDawSyncedMidiFilePlayer();

    // The pass has checked that its inputs are current; the swing changes before it marks the
    // patch generated and hands the part over.
    std::atomic<bool> checked{ false };
    generator.resultCheckHook = [&checked] (PatchModel&)
    {
        checked = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    };
    generator.startGeneration (true, true, false, {});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return checked.load(); }, 30000));
    generator.setSwing (0.7);
    ASSERT_TRUE (waitForPasses (1));
    generator.resultCheckHook = nullptr;

    EXPECT_FALSE (patch->isGenerated());
    EXPECT_EQ (player.getMidiFile().getNumTracks(), 0) << "the pass refilled the loop the setter emptied";

    // The patch page asks again, as it does after every setting's message; the next pass
    // delivers the part for the new swing.
    generator.startGeneration (true, true, false, {});
    ASSERT_TRUE (waitForPasses (2, 10000));
    EXPECT_TRUE (patch->isGenerated());
    EXPECT_GT (player.getMidiFile().getNumTracks(), 0);
}

TEST_F (BackgroundGenerationTest, TheExportQuestionAnsweredAfterTheInstanceWasClosedTouchesNothing)
{
    /** Keeps the folder chooser and the question open until the test answers them. */
    struct OpenDialogs : ScriptedDialogs
    {
        void chooseDirectoryAsync (const juce::String&, const juce::File&, FileCallback onChosen) override
        {
            pendingChoice = std::move (onChosen);
        }
        void askTwoButtonsAsync (const juce::String& title, const juce::String&, const juce::String&, const juce::String&,
                                 std::function<void (bool)> onAnswer) override
        {
            questions.add (title);
            pendingAnswer = std::move (onAnswer);
        }
        FileCallback pendingChoice;
        std::function<void (bool)> pendingAnswer;
    } dialogs;

    auto instance = std::make_unique<PluginModel>();
    auto& closing = instance->getGeneratorModel();
    closing.loadPatchLibraryFromText ("Name: a\nPage 1:\n---\n");
    instance->getLoadSave().setUserDialogs (&dialogs);
    const auto folder = TestHome::folder().getChildFile ("closed");
    folder.deleteRecursively();
    folder.createDirectory();

    closing.startMidiExport ({});
    ASSERT_TRUE (dialogs.pendingChoice != nullptr);
    dialogs.pendingChoice (folder);
    ASSERT_TRUE (dialogs.pendingAnswer != nullptr);
    EXPECT_EQ (dialogs.questions, juce::StringArray ({ "Export option" }));

    // The host closes the instance while the question is open; then the user answers.
    instance.reset();
    dialogs.pendingAnswer (true);
    pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_TRUE (exportedFiles (folder).isEmpty());
}
