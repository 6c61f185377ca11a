// Several processes that start on a fresh machine at the same moment (a host that scans or opens
// plug-ins side by side) leave the factory content exactly as the archive holds it, and a process
// that reads a factory file while another installs it again reads a whole file.
//
// The processes are real ones (tests/host/probe), held at a start barrier until all of them are
// there. CORVALIS_INSTALL_TRIALS sets the number of trials of each case (for long runs by hand).
#include "base/EmbeddedResources.h"
#include "base/FileLock.h"
#include "base/UserFolders.h"
#include "core/VersionManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
/** A FIFO that the probes open for reading, each once it has made its ready file: the opens
    return for all of them at once when open() here opens the other end. */
class StartBarrier
{
public:
    StartBarrier()
        : folder (juce::File::createTempFile ("corvalis-start-barrier"))
    {
        folder.createDirectory();
        made = ::mkfifo (fifo().getFullPathName().toRawUTF8(), 0600) == 0;
    }

    ~StartBarrier()
    {
        if (writer >= 0)
            ::close (writer);
        folder.deleteRecursively();
    }

    bool wasMade() const { return made; }
    juce::File fifo() const { return folder.getChildFile ("barrier"); }
    juce::File readyFile (int probe) const { return folder.getChildFile ("ready" + juce::String (probe)); }
    juce::File waitingFile (int probe) const { return folder.getChildFile ("waiting" + juce::String (probe)); }

    /** Once the probes are all there, lets them go. The end stays open until this goes, so that a
        probe between its ready file and its open() passes as well. */
    bool open (int probes)
    {
        const auto allReady = [this, probes]
        {
            for (int i = 0; i < probes; ++i)
                if (! readyFile (i).exists())
                    return false;
            return true;
        };
        // Without a reader yet, opening for writing fails (ENXIO) rather than waiting.
        return pumpMessagesUntil (allReady)
               && pumpMessagesUntil (
                   [this]
                   {
                       writer = ::open (fifo().getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                       return writer >= 0;
                   });
    }

private:
    juce::File folder;
    bool made = false;
    int writer = -1;
};

/** Probe processes behind one barrier. */
class Probes
{
public:
    Probes() = default;
    ~Probes()
    {
        // A test that stopped early leaves no probe behind.
        for (auto& process : processes)
            if (process->isRunning())
                process->kill();
    }

    bool start (int count, const juce::StringArray& mode)
    {
        if (! barrier.wasMade())
            return false;
        for (int i = 0; i < count; ++i)
        {
            juce::StringArray command{
                CORVALIS_INSTALL_PROBE_PATH,      "--ready",   barrier.readyFile (i).getFullPathName(),  "--barrier",
                barrier.fifo().getFullPathName(), "--waiting", barrier.waitingFile (i).getFullPathName()
            };
            command.addArray (mode);
            processes.push_back (std::make_unique<juce::ChildProcess>());
            if (! processes.back()->start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
                return false;
        }
        return barrier.open (count);
    }

    bool anyRunning() const
    {
        for (const auto& process : processes)
            if (process->isRunning())
                return true;
        return false;
    }

    /** Waits for every probe; what went wrong, one line a probe. */
    juce::StringArray finish()
    {
        juce::StringArray problems;
        for (size_t i = 0; i < processes.size(); ++i)
        {
            const auto output = processes[i]->readAllProcessOutput();
            outputs.add (output.trim());
            const bool ended = processes[i]->waitForProcessToFinish (60000);
            if (! ended)
                processes[i]->kill();
            const auto code = ended ? static_cast<int> (processes[i]->getExitCode()) : -1;
            if (code != 0)
                problems.add ("probe " + juce::String ((int)i) + " ended with " + juce::String (code) + ": " + output);
            // A Debug build logs each framework assertion and goes on: the probe failed all the same.
            for (const auto& line : juce::StringArray::fromLines (output))
                if (line.contains ("JUCE Assertion failure"))
                    problems.add ("probe " + juce::String ((int)i) + ": " + line);
        }
        processes.clear();
        return problems;
    }

    const juce::StringArray& getOutputs() const { return outputs; }
    const StartBarrier& getBarrier() const { return barrier; }

private:
    StartBarrier barrier;
    std::vector<std::unique_ptr<juce::ChildProcess>> processes;
    juce::StringArray outputs;
};

struct ArchiveEntry
{
    juce::String name;
    juce::MemoryBlock bytes;
    bool isFolder = false;
};

std::vector<ArchiveEntry> factoryArchive()
{
    int size = 0;
    const auto* data = getEmbeddedResource ("factorydataCorvalis_zip", size);
    std::vector<ArchiveEntry> entries;
    if (data == nullptr)
        return entries;
    juce::ZipFile zip (new juce::MemoryInputStream (data, static_cast<size_t> (size), false), true);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        ArchiveEntry entry{ zip.getEntry (i)->filename, {}, zip.getEntry (i)->filename.endsWithChar ('/') };
        if (! entry.isFolder)
            if (std::unique_ptr<juce::InputStream> in{ zip.createStreamForEntry (i) })
                in->readIntoMemoryBlock (entry.bytes);
        entries.push_back (std::move (entry));
    }
    return entries;
}

const std::vector<ArchiveEntry>& archive()
{
    static const auto entries = factoryArchive();
    return entries;
}

/** How the product folder differs from the archive's content, file by file and byte by byte; the
    settings folder is left out where it is a plain file. Temporary files left count too. */
juce::StringArray differencesFromArchive (const juce::File& root)
{
    juce::StringArray differences;
    for (const auto& entry : archive())
    {
        const auto installed = root.getChildFile (entry.name);
        if (entry.isFolder)
        {
            if (! installed.isDirectory() && ! (entry.name == "settings/" && installed.existsAsFile()))
                differences.add (entry.name + ": no folder");
            continue;
        }
        juce::MemoryBlock bytes;
        if (! installed.loadFileAsData (bytes))
            differences.add (entry.name + ": missing");
        else if (bytes != entry.bytes)
            differences.add (entry.name + ": " + juce::String ((juce::int64)bytes.getSize()) + " bytes, not "
                             + juce::String ((juce::int64)entry.bytes.getSize()) + " as in the archive");
    }
    for (const auto& part : root.findChildFiles (juce::File::findFiles, true, "*.part"))
        differences.add (part.getRelativePathFrom (root) + ": left behind");
    return differences;
}

int trialsOr (int trials)
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("CORVALIS_INSTALL_TRIALS", {}).getIntValue();
    return fromEnvironment > 0 ? fromEnvironment : trials;
}

juce::File piano()
{
    return getDataFolder().getChildFile ("sounds/Grand Piano.sf3");
}

const juce::MemoryBlock& pianoInArchive()
{
    static const auto bytes = []
    {
        for (const auto& entry : archive())
            if (entry.name == "data/sounds/Grand Piano.sf3")
                return entry.bytes;
        return juce::MemoryBlock();
    }();
    return bytes;
}

struct StartCase
{
    const char* name;
    int processes;
    bool settingsWritable;
    int trials;
};

void PrintTo (const StartCase& start, std::ostream* os)
{
    *os << start.name;
}

class FactoryInstallProcesses : public testing::TestWithParam<StartCase>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (archive().empty());
        ASSERT_FALSE (pianoInArchive().isEmpty());
    }
    void TearDown() override { TestHome::remove (getProductFolder()); }
};
} // namespace

TEST_P (FactoryInstallProcesses, ProcessesStartedTogetherLeaveTheArchiveContentByteForByte)
{
    const auto& start = GetParam();
    const auto trials = trialsOr (start.trials);
    const auto marker = getSettingsFolder().getChildFile ("1.0.0");
    int differing = 0, waits = 0;
    juce::String firstDifference;
    for (int trial = 0; trial < trials; ++trial)
    {
        ASSERT_TRUE (TestHome::remove (getProductFolder()));
        if (! start.settingsWritable)
        {
            ASSERT_TRUE (getProductFolder().createDirectory() && getSettingsFolder().replaceWithText ("not a folder"));
        }

        Probes probes;
        ASSERT_TRUE (probes.start (start.processes, { "--first-start" }));
        auto differences = probes.finish();
        differences.addArray (differencesFromArchive (getProductFolder()));
        if (start.settingsWritable && marker.loadFileAsString() != "true")
            differences.add ("no marker");
        if (! start.settingsWritable && ! getSettingsFolder().existsAsFile())
            differences.add ("the settings file was replaced");

        waits += probes.getOutputs().joinIntoString ("\n").contains ("waited") ? 1 : 0;
        if (! differences.isEmpty())
        {
            ++differing;
            if (firstDifference.isEmpty())
                firstDifference = "trial " + juce::String (trial) + ": " + differences.joinIntoString ("; ");
        }
    }
    std::printf ("%d processes, %d trials: %d differing from the archive, %d with a process that waited\n", start.processes,
                 trials, differing, waits);
    EXPECT_EQ (differing, 0) << differing << " of " << trials << " trials; " << firstDifference;
}

INSTANTIATE_TEST_SUITE_P (Starts, FactoryInstallProcesses,
                          testing::Values (StartCase{ "TwoProcesses", 2, true, 10 }, StartCase{ "FourProcesses", 4, true, 8 },
                                           StartCase{ "FourProcessesSettingsFolderUnwritable", 4, false, 4 }),
                          [] (const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

/** Writes the file's bytes twice, one copy after the other, as an install by two processes at
    once with the framework's zip extraction could. */
bool writeTwiceOver (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        return false;
    auto doubled = bytes;
    doubled.append (bytes.getData(), bytes.getSize());
    return file.replaceWithData (doubled.getData(), doubled.getSize());
}

class FactoryRepairProcesses : public FactoryInstallProcesses
{
};

TEST_P (FactoryRepairProcesses, ProcessesStartedTogetherOverFilesWrittenTwiceRepairThemAndPreviewWithThePiano)
{
    const auto& start = GetParam();
    const auto trials = trialsOr (start.trials);
    const auto progression = getDataFolder().getChildFile ("chord progressions/4 bars Minor pop 01.cps");
    int differing = 0, waits = 0;
    juce::String firstDifference;
    for (int trial = 0; trial < trials; ++trial)
    {
        // Installed, the marker written, and two files written twice over by an earlier version.
        ASSERT_TRUE (TestHome::remove (getProductFolder()));
        VersionManager (getProductFolder(), nullptr).extractFactoryContentIfNeeded (true);
        ASSERT_TRUE (writeTwiceOver (piano()) && writeTwiceOver (progression));

        Probes probes;
        ASSERT_TRUE (probes.start (start.processes, { "--first-start", "--preview" }));
        auto differences = probes.finish();
        differences.addArray (differencesFromArchive (getProductFolder()));
        for (const auto& output : probes.getOutputs())
            if (! output.contains ("preview: Grand Piano.sf3"))
                differences.add (
                    output.fromFirstOccurrenceOf ("preview: ", true, false).upToFirstOccurrenceOf ("\n", false, false));

        waits += probes.getOutputs().joinIntoString ("\n").contains ("waited") ? 1 : 0;
        if (! differences.isEmpty())
        {
            ++differing;
            if (firstDifference.isEmpty())
                firstDifference = "trial " + juce::String (trial) + ": " + differences.joinIntoString ("; ");
        }
    }
    std::printf ("%d processes, %d trials: %d differing from the archive or previewing without the piano, %d with a "
                 "process that waited\n",
                 start.processes, trials, differing, waits);
    EXPECT_EQ (differing, 0) << differing << " of " << trials << " trials; " << firstDifference;
}

INSTANTIATE_TEST_SUITE_P (Starts, FactoryRepairProcesses,
                          testing::Values (StartCase{ "TwoProcesses", 2, true, 6 }, StartCase{ "FourProcesses", 4, true, 4 }),
                          [] (const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST (FactoryInstallProcessesLock, AProcessThatFindsTheInstallLockHeldWaitsWithoutInstallingThenDecidesByTheMarker)
{
    for (const bool otherInstalled : { true, false })
    {
        ASSERT_TRUE (TestHome::remove (getProductFolder()));
        ASSERT_TRUE (getSettingsFolder().createDirectory());
        FileLock otherProcess (getSettingsFolder().getChildFile ("install.lock"));
        ASSERT_EQ (otherProcess.tryAcquire(), FileLock::Attempt::acquired);

        Probes probes;
        ASSERT_TRUE (probes.start (1, { "--first-start" }));
        // The probe says when its first start has returned with the install waiting for the lock.
        ASSERT_TRUE (pumpMessagesUntil ([&probes] { return probes.getBarrier().waitingFile (0).exists(); }));
        EXPECT_FALSE (getDataFolder().getChildFile ("sounds").exists()) << "nothing installed while the lock is held";

        // The other process ends its install (marker last, then the lock), or gives up without one.
        if (otherInstalled)
        {
            ASSERT_TRUE (getSettingsFolder().getChildFile ("1.0.0").replaceWithText ("true"));
        }
        otherProcess.release();
        EXPECT_EQ (probes.finish(), juce::StringArray());
        EXPECT_TRUE (probes.getOutputs()[0].contains ("waited for another install")) << probes.getOutputs()[0];
        if (otherInstalled)
        {
            EXPECT_FALSE (piano().exists()) << "installed once: the waiting process found the marker";
        }
        else
        {
            EXPECT_EQ (differencesFromArchive (getProductFolder()), juce::StringArray());
        }
        EXPECT_EQ (getSettingsFolder().getChildFile ("1.0.0").loadFileAsString(), "true");
    }
    TestHome::remove (getProductFolder());
}

TEST (FactoryInstallProcessesReader, AReadWhileAnotherProcessInstallsAgainFindsAWholeFile)
{
    ASSERT_FALSE (pianoInArchive().isEmpty());
    ASSERT_TRUE (TestHome::remove (getProductFolder()));
    VersionManager (getProductFolder(), nullptr).extractFactoryContentIfNeeded (true);
    ASSERT_TRUE (piano().existsAsFile());

    Probes probes;
    ASSERT_TRUE (probes.start (1, { "--reinstall", "25" }));
    // Each read opens the file once and reads it to its end, as a SoundFont load does.
    int reads = 0;
    juce::StringArray badReads;
    std::set<ino_t> filesRead;
    const auto path = piano().getFullPathName();
    while (probes.anyRunning())
    {
        ++reads;
        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
        {
            badReads.add ("missing");
            continue;
        }
        struct stat status;
        if (::fstat (fd, &status) == 0)
            filesRead.insert (status.st_ino);
        juce::MemoryBlock bytes;
        char buffer[65536];
        for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            bytes.append (buffer, static_cast<size_t> (got));
        ::close (fd);
        if (bytes != pianoInArchive())
            badReads.add (juce::String ((juce::int64)bytes.getSize()) + " bytes");
    }
    EXPECT_EQ (probes.finish(), juce::StringArray());
    EXPECT_GE (filesRead.size(), 2u) << "the reads went on while the file was replaced";
    EXPECT_EQ (badReads.size(), 0) << badReads.size() << " of " << reads
                                   << " reads: " << badReads.joinIntoString (", ").substring (0, 400);
    EXPECT_EQ (differencesFromArchive (getProductFolder()), juce::StringArray());
    TestHome::remove (getProductFolder());
}
