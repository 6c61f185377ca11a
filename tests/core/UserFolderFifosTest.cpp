// FIFOs where the plug-in expects files: in the presets folder (the tag cache, a preset, a
// package's description and cover), and as the settings, a pattern, a chord progression and a
// MIDI file. Opening one for reading waits for a writer; the plug-in opens none of them, on no
// thread, and goes on as if the file were not there.
#include "base/TextUtilities.h"
#include "base/UserFolders.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/PageFileService.h"
#include "storage/ScriptedDialogs.h"
#include "storage/TagBrowserDataModel.h"
#include "support/PresetTree.h"
#include "support/TestSupport.h"
#include "ui/sequencer/PackageBrowserComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
/** FIFOs made with mkfifo, and a watch over an action that might open one. A thread that opens a
    FIFO for reading waits in the kernel for a writer ("wait_for_partner" in its wchan): the watch
    looks for such a thread of this process every few milliseconds, and when it finds one, opens
    every FIFO for writing and closes it again, which lets the reader go on (it reads nothing), and
    the action counts as having waited. A look that only opens a FIFO without waiting (to find out
    what it is) is no wait. Where the kernel does not name the wait, an action still running after
    a minute counts as waiting. */
class FifoWatch
{
public:
    ~FifoWatch()
    {
        for (const auto& fifo : fifos)
            fifo.deleteFile();
    }

    bool make (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        fifos.add (file);
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
    }

    /** Runs the action on this thread; true when it never waited on one of the FIFOs. */
    bool runsWithoutWaiting (const std::function<void()>& action)
    {
        std::atomic<bool> done{ false }, waited{ false };
        std::thread watch (
            [&]
            {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);
                while (! done)
                {
                    if (aThreadWaitsOnAFifo() || std::chrono::steady_clock::now() > deadline)
                    {
                        waited = true;
                        for (const auto& fifo : fifos)
                            if (const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                                ::close (fd);
                    }
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            });
        action();
        done = true;
        watch.join();
        return ! waited;
    }

private:
    static bool aThreadWaitsOnAFifo()
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("wchan").loadFileAsString().trim() == "wait_for_partner")
                return true;
        return false;
    }

private:
    juce::Array<juce::File> fifos;
};

/** Makes the framework's desktop before any thread starts, as the processor does: making it later
    (with the package grid) closes a descriptor twice while the watch thread opens files. */
struct DesktopMadeFirst
{
    DesktopMadeFirst() { juce::Desktop::getInstance(); }
};

class UserFolderFifos : public ::testing::Test
{
protected:
    UserFolderFifos()
    {
        presets.deleteRecursively();
        presets.createDirectory();
        PresetTree::write (model.getLoadSave(), presets, 3);
        model.getLoadSave().setUserDialogs (&dialogs);
    }
    ~UserFolderFifos() override { presets.deleteRecursively(); }

    DesktopMadeFirst desktop;
    ScriptedDialogs dialogs;
    PluginModel model;
    const juce::File presets = getPresetsFolder();
};
} // namespace

// The tag cache and a preset: the instance is built, its scan ends and it goes away, with a
// cache or without one, and the preset is left out of the index.
TEST_F (UserFolderFifos, PresetFolderScanOpensNoFifo)
{
    for (const bool withCache : { false, true })
    {
        SCOPED_TRACE (withCache ? "with a cache" : "without a cache");
        presets.getChildFile (TagBrowserDataModel::cacheFileName).deleteFile();
        if (withCache)
            TagBrowserDataModel (presets, "*.pge", "newPresetSelected", &model.getLoadSave()).rescan();

        FifoWatch watch;
        ASSERT_TRUE (watch.make (presets.getChildFile ("Pack 1/Waiting.pge")));
        if (! withCache)
        {
            ASSERT_TRUE (watch.make (presets.getChildFile (TagBrowserDataModel::cacheFileName)));
        }

        juce::StringArray keys;
        EXPECT_TRUE (watch.runsWithoutWaiting (
            [&]
            {
                PluginModel instance;
                auto& browser = instance.getTagBrowserDataModel();
                instance.refreshFactoryContentAndPackages();
                EXPECT_TRUE (pumpMessagesUntil ([&] { return browser.hasScanned() && ! browser.isBusy(); }, 30000));
                for (const auto& [key, entry] : browser.getCache())
                    keys.add (key);
            }));
        EXPECT_EQ (keys.size(), 3) << keys.joinIntoString (", ");
        EXPECT_FALSE (keys.contains ("Pack 1/Waiting.pge"));
    }
}

// Every other reader of a user's file: the package grid (description and cover), the settings,
// a pattern file, a chord progression and a MIDI file. Each reads nothing and changes nothing.
TEST_F (UserFolderFifos, NoReaderOfAUsersFileOpensAFifo)
{
    auto& progression = model.getGeneratorModel().getChordProgressionModel();
    const auto scratch = TestHome::folder().getChildFile ("fifos");
    const auto progressionBefore = progression.toCpsText();
    model.setStringVariable ("lastMidiImportFolder", "kept");

    const struct
    {
        const char* name;
        juce::File file;
        std::function<void (const juce::File&)> read;
    } cases[] = {
        { "package description", presets.getChildFile ("Pack 2/info.txt"),
          [&] (const juce::File&)
          {
              PackageBrowserComponent grid;
              grid.loadPackages (presets, &model.getLoadSave());
              EXPECT_NE (grid.getButtonForTag ("Package:Pack 2"), nullptr);
          } },
        { "package cover", presets.getChildFile ("Pack 0/cover.png"),
          [&] (const juce::File& file) { EXPECT_TRUE (PackageBrowserComponent::loadCover (file).isValid()); } },
        { "settings", LoadSave::getSettingsFile(),
          [&] (const juce::File&)
          {
              model.getLoadSave().readSettings();
              EXPECT_EQ (model.getStringVariable ("lastMidiImportFolder", {}), "kept");
          } },
        { "pattern file", scratch.getChildFile ("waiting.ptn"),
          [&] (const juce::File& file)
          {
              auto& pattern = *model.getCurrentPage()->getPattern (0);
              const auto before = pattern.toTextWhole();
              EXPECT_FALSE (model.getPageFiles().loadPatternFile (pattern, file));
              EXPECT_EQ (pattern.toTextWhole(), before);
          } },
        { "chord progression", scratch.getChildFile ("waiting.cps"),
          [&] (const juce::File& file)
          {
              EXPECT_TRUE (readTextFile (file, 1 << 20).isEmpty());
              progression.loadProgressionFile (file);
              EXPECT_EQ (progression.toCpsText(), progressionBefore);
          } },
        { "MIDI file", scratch.getChildFile ("waiting.mid"),
          [&] (const juce::File& file)
          {
              progression.loadMidiFileAsProgression (file.getFullPathName());
              EXPECT_EQ (progression.toCpsText(), progressionBefore);
          } },
    };

    // The settings are put back as they were once the FIFO has gone.
    const auto settingsBackup = scratch.getChildFile ("settings.xml.kept");
    scratch.createDirectory();
    LoadSave::getSettingsFile().copyFileTo (settingsBackup);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FifoWatch watch;
        ASSERT_TRUE (watch.make (c.file));
        EXPECT_TRUE (watch.runsWithoutWaiting ([&] { c.read (c.file); }));
    }

    settingsBackup.moveFileTo (LoadSave::getSettingsFile());
    scratch.deleteRecursively();
}
