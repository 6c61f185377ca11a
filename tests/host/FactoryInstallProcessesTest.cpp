// Several processes that start on a fresh machine at the same moment (a host that scans or opens
// plug-ins side by side) leave the factory content exactly as the archive holds it, and a process
// that reads a factory file while another installs it again reads a whole file. A first start
// killed at a random moment of its install, then started again (under the same process id, as
// process 1 of a PID namespace of its own, or under another), leaves the content as one process
// installs it and no part file.
//
// The processes are real ones (tests/host/probe), held at a start barrier until all of them are
// there. CORVALIS_INSTALL_TRIALS sets the number of trials of each case (for long runs by hand).
#include "base/EmbeddedResources.h"
#include "base/FileLock.h"
#include "base/UserFolders.h"
#include "core/VersionManager.h"
#include "host/Unshare.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

extern char** environ;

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
        // Without a reader yet, opening for writing fails (ENXIO) rather than waiting. Once open,
        // the end lets later probes pass as well.
        return pumpMessagesUntil (allReady)
               && (writer >= 0
                   || pumpMessagesUntil (
                       [this]
                       {
                           writer = ::open (fifo().getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                           return writer >= 0;
                       }));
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

namespace
{
/** A probe started with posix_spawn, so that the test knows its process id and can kill it at a
    moment of its own choosing. What it prints goes to a file. underForkingWrapper: the command
    runs the probe as the only child of its first process (unshare --fork). */
class KillableProbe
{
public:
    KillableProbe (const juce::StringArray& command, bool underForkingWrapper, const juce::File& outputFile)
        : output (outputFile),
          forked (underForkingWrapper)
    {
        std::vector<std::string> words;
        for (const auto& word : command)
            words.push_back (word.toStdString());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        if (::posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~KillableProbe()
    {
        // A test that stopped early leaves no probe behind.
        if (pid > 0 && ! ended)
        {
            ::kill (pid, SIGKILL);
            wait (10000);
        }
    }

    bool wasStarted() const { return pid > 0; }

    /** Kills the probe itself (when it runs under unshare --fork, unshare's child) and waits for
        the process started to end: then nothing of the probe runs any more. */
    bool kill()
    {
        if (pid <= 0 || ended)
            return false;
        ::kill (probeProcess(), SIGKILL);
        return wait (30000) != -1;
    }

    /** Its exit code; 128 + the signal's number for a process a signal ended; -1 when it had not
        ended within the time-out. */
    int wait (int timeoutMs = 60000)
    {
        if (pid <= 0)
            return -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! ended)
        {
            int status = 0;
            const auto got = ::waitpid (pid, &status, WNOHANG);
            if (got == pid)
            {
                ended = true;
                exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            else if (got < 0 || std::chrono::steady_clock::now() > end)
                return -1;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return exitCode;
    }

    juce::String getOutput() const { return output.loadFileAsString(); }

private:
    /** The process to kill: the one started, or the only child of unshare --fork. (A probe's own
        children are never it: the desktop's setting programs it ran, or the leak checker's tracer
        at its exit, which holds the probe until it ends.) */
    pid_t probeProcess() const
    {
        if (! forked)
            return pid;
        const auto children = juce::File ("/proc/" + juce::String (pid) + "/task/" + juce::String (pid) + "/children");
        const auto ids = juce::StringArray::fromTokens (children.loadFileAsString(), " ", "");
        const auto child = ids.isEmpty() ? 0 : ids[0].getIntValue();
        return child > 0 ? static_cast<pid_t> (child) : pid;
    }

    juce::File output;
    const bool forked;
    pid_t pid = -1;
    bool ended = false;
    int exitCode = -1;
};

/** The framework's assertions a probe logged (a Debug build logs each one and goes on). */
juce::StringArray assertionsIn (const juce::String& output)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.contains ("JUCE Assertion failure"))
            lines.add (line);
    return lines;
}

/** How a first start cut short by a kill is started again. */
struct KillCase
{
    const char* name;
    bool samePid; // both starts as process 1 of a PID namespace of their own
    int trials;
};

void PrintTo (const KillCase& kill, std::ostream* os)
{
    *os << kill.name;
}

class FactoryInstallKilled : public testing::TestWithParam<KillCase>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (archive().empty());
        if (GetParam().samePid)
        {
            juce::String why;
            const auto words = Unshare::prefix ("--pid --fork --kill-child --mount-proc", why);
            if (! words)
                GTEST_SKIP() << "This machine cannot make a PID namespace, so no start runs under the same process id: " << why;
            wrapper = *words;
        }
    }
    void TearDown() override { TestHome::remove (getProductFolder()); }

    juce::File marker() const { return getSettingsFolder().getChildFile ("1.0.0"); }
    juce::File lockFile() const { return getSettingsFolder().getChildFile ("install.lock"); }

    /** A first start of the probe, in the case's namespace when it has one. */
    std::unique_ptr<KillableProbe> startProbe (StartBarrier& barrier, int index)
    {
        auto command = wrapper;
        command.addArray (juce::StringArray{ CORVALIS_INSTALL_PROBE_PATH, "--ready", barrier.readyFile (index).getFullPathName(),
                                             "--barrier", barrier.fifo().getFullPathName(), "--first-start" });
        auto probe = std::make_unique<KillableProbe> (command, ! wrapper.isEmpty(),
                                                      barrier.readyFile (index).getSiblingFile ("output" + juce::String (index)));
        if (! probe->wasStarted())
            return {};
        if (! barrier.open (index + 1))
        {
            ADD_FAILURE() << "the probe did not come to the start barrier: " << probe->getOutput();
            return {};
        }
        return probe;
    }

    /** Waits until the probe's install has begun (it made the install lock), or it ended. */
    bool waitForInstallToBegin (KillableProbe& probe)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! lockFile().exists())
        {
            if (std::chrono::steady_clock::now() > end || probe.wait (0) != -1)
                return false;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
        return true;
    }

    /** How long a whole install takes here, from the lock to the marker: the shortest of a few. */
    std::chrono::microseconds timeAnInstall()
    {
        std::chrono::microseconds shortest{};
        for (int run = 0; run < 3; ++run)
            if (const auto took = timeOneInstall(); run == 0 || took < shortest)
                shortest = took;
        return shortest;
    }

    std::chrono::microseconds timeOneInstall()
    {
        EXPECT_TRUE (TestHome::remove (getProductFolder()));
        StartBarrier barrier;
        auto probe = startProbe (barrier, 0);
        if (probe == nullptr)
            return {};
        if (! waitForInstallToBegin (*probe))
        {
            ADD_FAILURE() << "the probe's install did not begin: " << probe->getOutput();
            return {};
        }
        const auto begun = std::chrono::steady_clock::now();
        while (! marker().exists() && probe->wait (0) == -1)
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        const auto took = std::chrono::steady_clock::now() - begun;
        EXPECT_EQ (probe->wait(), 0) << probe->getOutput();
        EXPECT_EQ (assertionsIn (probe->getOutput()), juce::StringArray());
        return std::chrono::duration_cast<std::chrono::microseconds> (took);
    }

    juce::StringArray wrapper;
};

bool anyPartFileBelow (const juce::File& folder)
{
    return ! folder.findChildFiles (juce::File::findFiles, true, "*.part").isEmpty();
}
} // namespace

TEST_P (FactoryInstallKilled, AFirstStartKilledMidInstallThenStartedAgainLeavesTheArchiveContentAndNoPartFile)
{
    const auto& kill = GetParam();
    const auto trials = trialsOr (kill.trials);
    const auto installTime = timeAnInstall();
    ASSERT_GT (installTime.count(), 0) << "an install that was not killed";

    const auto seed = std::random_device{}();
    std::mt19937 random (seed);
    std::uniform_int_distribution<long long> moment (0, installTime.count());
    int killedMidInstall = 0, partsLeftByKills = 0, afterwards = 0, attempts = 0;
    int partLeft = 0, fileDiffering = 0, noMarker = 0, restartFailed = 0;
    juce::String firstDifference;
    while (killedMidInstall < trials && attempts++ < 4 * trials + 8)
    {
        ASSERT_TRUE (TestHome::remove (getProductFolder()));
        StartBarrier barrier;
        {
            auto first = startProbe (barrier, 0);
            ASSERT_NE (first, nullptr);
            ASSERT_TRUE (waitForInstallToBegin (*first));
            std::this_thread::sleep_for (std::chrono::microseconds (moment (random)));
            ASSERT_TRUE (first->kill());
        }
        if (marker().exists())
        {
            ++afterwards; // the kill came once the install had ended: another try
            continue;
        }
        ++killedMidInstall;
        partsLeftByKills += anyPartFileBelow (getProductFolder()) ? 1 : 0;

        auto again = startProbe (barrier, 1);
        ASSERT_NE (again, nullptr);
        const auto code = again->wait();
        const auto output = again->getOutput();
        juce::StringArray differences;
        if (code != 0)
        {
            ++restartFailed;
            differences.add ("the start again ended with " + juce::String (code) + ": " + output);
        }
        differences.addArray (assertionsIn (output));
        if (kill.samePid)
        {
            EXPECT_TRUE (juce::StringArray::fromLines (output).contains ("pid 1")) << "started again as process 1: " << output;
        }
        const auto fromArchive = differencesFromArchive (getProductFolder());
        differences.addArray (fromArchive);
        const auto partsLeft = static_cast<int> (std::count_if (
            fromArchive.begin(), fromArchive.end(), [] (const auto& line) { return line.endsWith (": left behind"); }));
        partLeft += partsLeft > 0 ? 1 : 0;
        fileDiffering += fromArchive.size() > partsLeft ? 1 : 0;
        if (marker().loadFileAsString() != "true")
        {
            ++noMarker;
            differences.add ("no marker");
        }
        if (! differences.isEmpty() && firstDifference.isEmpty())
            firstDifference = "trial " + juce::String (killedMidInstall) + ": " + differences.joinIntoString ("; ");
    }
    std::printf ("%s: one install takes %lld us here; %d first starts killed mid-install (%d left a part file), %d kills "
                 "came after the install; started again: %d with a part file left, %d with a file missing or differing, %d "
                 "without the marker, %d failed (seed %u)\n",
                 kill.name, static_cast<long long> (installTime.count()), killedMidInstall, partsLeftByKills, afterwards,
                 partLeft, fileDiffering, noMarker, restartFailed, seed);
    EXPECT_EQ (killedMidInstall, trials) << "kills that landed mid-install";
    EXPECT_TRUE (firstDifference.isEmpty()) << firstDifference;
}

INSTANTIATE_TEST_SUITE_P (Kills, FactoryInstallKilled,
                          testing::Values (KillCase{ "StartedAgainUnderTheSamePid", true, 4 },
                                           KillCase{ "StartedAgainUnderAnotherPid", false, 4 }),
                          [] (const testing::TestParamInfo<KillCase>& info) { return info.param.name; });

namespace
{
/** A first start whose data folder takes no factory content (in a mount namespace of its own),
    and a start again once it does. The scripts are sh, "$1" the data folder, "$2" a folder of
    the test's (where a file system mounted over the data folder can bind the folder itself, to
    copy its content there at the end). */
struct FailingStartCase
{
    const char* name;
    const char* takeNothing;     // before the first start
    const char* makeRoom;        // before the start again
    const char* keepWhatItHolds; // the data folder's content where the test finds it afterwards
    const char* reason;
    const char* folderTold; // relative to the product folder
};

void PrintTo (const FailingStartCase& start, std::ostream* os)
{
    *os << start.name;
}

juce::String quotedForShell (const juce::String& text)
{
    return "'" + text.replace ("'", "'\\''") + "'";
}

class FactoryInstallFailing : public testing::TestWithParam<FailingStartCase>
{
protected:
    void TearDown() override { TestHome::remove (getProductFolder()); }
};
} // namespace

TEST_P (FactoryInstallFailing, AFirstStartThatCannotInstallSaysWhyOnceOnTheConsoleAndInTheWindowAndTheNextStartWithRoomCompletes)
{
    const auto& start = GetParam();
    juce::String why;
    auto command = Unshare::prefix ("--mount --propagation private", why);
    if (! command)
        GTEST_SKIP() << "This machine cannot make a mount namespace, so no data folder is full or read-only here: " << why;

    ASSERT_TRUE (TestHome::remove (getProductFolder()));
    ASSERT_TRUE (getDataFolder().createDirectory());
    const auto scratch = juce::File::createTempFile ("corvalis-failing-start");
    ASSERT_TRUE (scratch.createDirectory());
    const auto kept = scratch.getChildFile ("kept");
    ASSERT_TRUE (kept.createDirectory());
    StartBarrier barrier;
    ASSERT_TRUE (barrier.wasMade());
    const auto output = [&scratch] (int run) { return scratch.getChildFile ("output" + juce::String (run)); };
    const auto code = [&scratch] (int run) { return scratch.getChildFile ("code" + juce::String (run)); };
    const auto probe = [&] (int run, const char* extra)
    {
        return juce::String (quotedForShell (CORVALIS_INSTALL_PROBE_PATH)) + " --ready "
               + quotedForShell (barrier.readyFile (run).getFullPathName()) + " --barrier "
               + quotedForShell (barrier.fifo().getFullPathName()) + " --first-start " + extra + " > "
               + quotedForShell (output (run).getFullPathName()) + " 2>&1; echo $? > "
               + quotedForShell (code (run).getFullPathName());
    };
    const auto markerAfterFirst = scratch.getChildFile ("marker-after-first");
    const auto script = juce::String (start.takeNothing) + " || exit 90\n" + probe (0, "--second-instance") + "\n" + "if [ -e "
                        + quotedForShell (getSettingsFolder().getChildFile ("1.0.0").getFullPathName())
                        + " ]; then echo yes; else echo no; fi > " + quotedForShell (markerAfterFirst.getFullPathName()) + "\n"
                        + start.makeRoom + " || exit 91\n" + probe (1, "") + "\n" + start.keepWhatItHolds + " || exit 92\n";
    command->addArray (juce::StringArray{ "sh", "-c", script, "sh", getDataFolder().getFullPathName(), kept.getFullPathName() });

    KillableProbe namespaceRun (*command, false, scratch.getChildFile ("namespace-output"));
    ASSERT_TRUE (namespaceRun.wasStarted());
    ASSERT_TRUE (barrier.open (1)) << namespaceRun.getOutput() << output (0).loadFileAsString();
    ASSERT_EQ (namespaceRun.wait(), 0) << namespaceRun.getOutput();

    // The start that could not install: told once on the console, though both of its instances
    // failed, and in the window of each; no marker; the process goes on.
    const auto first = output (0).loadFileAsString();
    EXPECT_EQ (code (0).loadFileAsString().trim(), "0") << first;
    EXPECT_EQ (assertionsIn (first), juce::StringArray());
    const auto folder = getProductFolder().getChildFile (start.folderTold).getFullPathName();
    const auto line = "Corvalis: the factory content could not be installed in " + folder + ": " + start.reason
                      + "; the next start will try again.";
    juce::StringArray consoleLines, windowTexts;
    for (const auto& text : juce::StringArray::fromLines (first))
    {
        if (text.contains ("could not be installed") && ! text.startsWith ("window: "))
            consoleLines.add (text);
        if (text.startsWith ("window: "))
            windowTexts.add (text);
    }
    EXPECT_EQ (consoleLines, juce::StringArray (line)) << first;
    ASSERT_EQ (windowTexts.size(), 2) << first;
    for (const auto& text : windowTexts)
    {
        EXPECT_TRUE (
            text.startsWith (juce::String ("window: Error: The factory content could not be installed: ") + start.reason + "."))
            << text;
        EXPECT_TRUE (text.contains ("The next start will try again.")) << text;
        EXPECT_TRUE (text.endsWith ("Folder: | " + folder)) << text;
    }
    EXPECT_EQ (markerAfterFirst.loadFileAsString().trim(), "no");

    // The start again, with room: the content whole, as one process installs it, and nothing told.
    const auto again = output (1).loadFileAsString();
    EXPECT_EQ (code (1).loadFileAsString().trim(), "0") << again;
    EXPECT_EQ (assertionsIn (again), juce::StringArray());
    EXPECT_FALSE (again.contains ("could not be installed")) << again;
    EXPECT_EQ (differencesFromArchive (getProductFolder()), juce::StringArray());
    EXPECT_EQ (getSettingsFolder().getChildFile ("1.0.0").loadFileAsString(), "true");
    scratch.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (
    Failing, FactoryInstallFailing,
    testing::Values (FailingStartCase{ "FullDisk", "mount --bind \"$1\" \"$2\" && mount -t tmpfs -o size=512k tmpfs \"$1\"",
                                       "mount -o remount,size=64m \"$1\"", "cp -a \"$1/.\" \"$2/\"",
                                       "there is no space left on the device", "data/sounds" },
                     FailingStartCase{ "DataFolderUnwritable", "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"",
                                       "mount -o remount,bind,rw \"$1\"", "true", "the folder cannot be written", "data" }),
    [] (const testing::TestParamInfo<FailingStartCase>& info) { return info.param.name; });
