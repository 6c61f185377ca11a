#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

class VersionManager;

/** Runs the extraction of the factory content on its own thread behind a progress window. */
class WorkerTask : public juce::ThreadWithProgressWindow
{
public:
    WorkerTask (VersionManager& manager, std::function<void()> onDone);
    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    VersionManager& versionManager;
    std::function<void()> onDone;
};

/** Installs the factory content (the embedded archive "factorydataCorvalis_zip") into the
    product data folder once per product version. The marker file "1.0.0" in the settings
    folder records a complete installation; it is written only when every entry of the archive
    was extracted, so a partial installation is repeated at the next check.

    Several processes (a host that scans or opens plug-ins side by side) may start on a fresh
    machine at once. Each file is written whole (WholeFileWriter): under a part file of a name no
    other attempt meets, synced to the disk, then renamed over its target, so a reader in any
    process finds the file it had or the new one, never a part of it, and a crash at any moment
    leaves at worst a part file that blocks nothing. The folders written to are synced once their
    renames are done, and the marker (written whole and synced in its turn) comes last: after a
    power cut it never vouches for a file that is not on the disk. Whether to install is decided
    under the install lock ("install.lock" in the settings folder, FileLock): the marker is checked
    again inside it, so a process that found another one installing installs nothing once that one
    has finished. When the lock cannot be had at all (a settings folder that cannot be written),
    the install runs without it: every file still arrives whole, and no marker is written.

    The holder of the lock is the only writer of part files, so an install or repair under it
    first removes the part files that one cut short by a crash left in the folders it writes to
    (only the installer's own names: hidden, a factory file's name, a process id and ".part"), and
    a start with the marker there removes any it finds when it gets the lock at once.

    An install or repair that fails records where and why (getLastFailure, failureText): the
    instance says so in its window and on the console, and the next start tries again.

    An earlier version extracted with the framework's zip extraction, which, with two processes at
    it, could write a file's bytes twice over (the file exactly twice its entry's size) and the
    marker all the same. With the marker there, such files are rewritten (repairFactoryContentIfNeeded);
    every other file is the user's business and is left as it is. */
class VersionManager : public juce::ActionBroadcaster, private juce::Timer
{
public:
    VersionManager (const juce::File& rootFolder, juce::ActionListener* listener);
    ~VersionManager() override;

    /** True when the marker is missing and the archive is embedded. */
    bool needsFactoryContent() const;

    /** Installs the archive when the marker is missing, under the install lock. Off the message
        thread it waits for the lock while another holder installs (and gives up when its thread
        is asked to stop); on the message thread it never waits and returns false when the lock
        is held elsewhere. Returns true when the content is installed afterwards (already or now). */
    bool extractFactoryContent (juce::ThreadWithProgressWindow* task);

    /** When needed: directly on this thread, or on a thread of its own behind a progress window
        (the call returns at once; onDone runs on the message thread when the window closes; without
        a display to show the window on, or off the message thread, directly).
        Directly, onDone runs before the call returns, except while another process or instance
        holds the install lock: then the call returns at once, this thread looks at the lock again
        from a timer (never waiting for it), and once it is free the marker is checked again, the
        content installed when still missing, and onDone runs. */
    void extractFactoryContentIfNeeded (bool direct, std::function<void()> onDone = {});

    enum class Repair
    {
        nothingFound,  // no file holds its entry twice over (or the marker is missing)
        done,          // the files found were rewritten before the call returned
        waitingForLock // another holds the install lock: the repair runs once it is free
    };

    /** With the marker there: removes the part files of the install's names that a crash left
        (a listing of each folder the install writes to; only when the install lock is free at once,
        else a later start does), then looks for factory files that hold their archive entry's bytes
        exactly twice, one copy after the other (findDoubledFiles: a stat for each file of the
        archive) and, when there are any, rewrites them under the install lock (repairDoubledFiles).
        Never waits for the lock: while another process or instance holds it, the call returns at
        once and the lock is looked at again from a timer, as a direct install does. onDone runs once
        the repair has ended (before the call returns when it was done at once); not at all when
        nothing was found. Without the marker it does nothing: the install rewrites every file anyway. */
    Repair repairFactoryContentIfNeeded (std::function<void()> onDone = {});

    /** True while the progress window's thread runs or a direct install or repair waits for the lock. */
    bool isExtractionRunning() const;

    juce::File getVersionMarker() const { return versionMarker; }
    juce::File getInstallLockFile() const { return installLockFile; }

    /** Why an install or a repair failed. */
    struct Failure
    {
        juce::File folder; // the folder of the first entry that failed
        int error = 0;     // the system's error number (errno) there; 0 when it is not the system's
    };

    /** The failure of the last install or repair that ran, until one ends well (or finds the
        content installed). Nothing when none failed, or one was stopped. */
    const std::optional<Failure>& getLastFailure() const noexcept { return lastFailure; }

    /** The reason for the system's error number in the window's words ("there is no space left
        on the device", "the folder cannot be written"); empty when there is none to give. */
    static juce::String describeReason (int error);
    /** What the window says of a failed install: what failed and why, that the next start tries
        again, and the folder. */
    static juce::String failureText (const Failure& failure);
    /** The same in one line, for the console. */
    static juce::String failureLine (const Failure& failure);

    /** Extracts every entry of a zip archive into the folder, never outside it (entries with
        "..", absolute paths, drive letters or links are refused, as are paths through a link).
        Each file is written whole (WholeFileWriter) and the folders written to are synced at the
        end; a failed entry leaves neither a part of a file nor its part file, and the others go
        on. Stops early when the calling thread is asked to exit. Progress runs from 0 to
        (n - 1) / n. Returns true when every entry was extracted; otherwise failures, when given,
        gets each that failed, in the archive's order. */
    static bool extractArchive (const void* zipData, size_t zipSize, const juce::File& targetFolder,
                                juce::ThreadWithProgressWindow* task, std::vector<Failure>* failures = nullptr);

    /** The names of the archive's file entries whose file in the folder holds the entry's bytes
        exactly twice, one copy after the other. Costs a stat for each file entry; a file is read
        (and its entry unpacked) only when it is exactly twice its entry's size. A file that is a
        link or lies through one, and a missing file, are not listed. */
    static juce::StringArray findDoubledFiles (const void* zipData, size_t zipSize, const juce::File& targetFolder);

    /** Rewrites every file that findDoubledFiles lists with its entry's bytes, whole, as the
        install writes; every other file is left as it is. Returns the names of the files
        rewritten; failures, when given, gets each that could not be. */
    static juce::StringArray repairDoubledFiles (const void* zipData, size_t zipSize, const juce::File& targetFolder,
                                                 std::vector<Failure>* failures = nullptr);

    /** How often a direct install or repair that found the lock held looks at it again. */
    static constexpr int lockRetryMs = 50;

private:
    enum class Outcome
    {
        installed, // already, or now
        failed,
        lockHeldElsewhere
    };

    enum class Waiting
    {
        nothing,
        install,
        repair
    };

    Outcome installUnderLock (bool waitForLock, juce::ThreadWithProgressWindow* task);
    bool installNow (bool underLock, juce::ThreadWithProgressWindow* task);
    bool writeVersionMarker();
    Outcome repairUnderLock();
    void waitOnTimer (Waiting work, std::function<void()> onDone);
    void timerCallback() override;

    juce::File rootFolder;
    juce::File settingsFolder;
    juce::File versionMarker;
    juce::File installLockFile;
    juce::ActionListener* listener = nullptr;
    std::unique_ptr<WorkerTask> task;
    std::function<void()> onDoneAfterWait;
    Waiting waiting = Waiting::nothing;
    std::optional<Failure> lastFailure;

    JUCE_DECLARE_NON_COPYABLE (VersionManager)
};
