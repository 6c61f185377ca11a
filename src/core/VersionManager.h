#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
    machine at once. Each file is written whole under a temporary name in its own folder and
    renamed into place, so a reader in any process finds the file it had or the new one, never
    a part of it. Whether to install is decided under the install lock ("install.lock" in the
    settings folder, FileLock): the marker is checked again inside it, so a process that found
    another one installing installs nothing once that one has finished. When the lock cannot be
    had at all (a settings folder that cannot be written), the install runs without it: every
    file still arrives whole, and no marker is written.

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
        (the call returns at once; onDone runs on the message thread when the window closes).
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

    /** With the marker there: looks for factory files that hold their archive entry's bytes exactly
        twice, one copy after the other (findDoubledFiles: a stat for each file of the archive) and,
        when there are any, rewrites them under the install lock (repairDoubledFiles). Never waits
        for the lock: while another process or instance holds it, the call returns at once and the
        lock is looked at again from a timer, as a direct install does. onDone runs once the repair
        has ended (before the call returns when it was done at once); not at all when nothing was
        found. Without the marker it does nothing: the install rewrites every file anyway. */
    Repair repairFactoryContentIfNeeded (std::function<void()> onDone = {});

    /** True while the progress window's thread runs or a direct install or repair waits for the lock. */
    bool isExtractionRunning() const;

    juce::File getVersionMarker() const { return versionMarker; }
    juce::File getInstallLockFile() const { return installLockFile; }

    /** Extracts every entry of a zip archive into the folder, never outside it (entries with
        "..", absolute paths, drive letters or links are refused, as are paths through a link).
        Each file is written under a temporary name beside its target and renamed over it once
        complete; a failed entry leaves neither a part of a file nor its temporary file, and the
        others go on. Stops early when the calling thread is asked to exit. Progress runs from 0
        to (n - 1) / n. Returns true when every entry was extracted. */
    static bool extractArchive (const void* zipData, size_t zipSize, const juce::File& targetFolder,
                                juce::ThreadWithProgressWindow* task);

    /** The names of the archive's file entries whose file in the folder holds the entry's bytes
        exactly twice, one copy after the other. Costs a stat for each file entry; a file is read
        (and its entry unpacked) only when it is exactly twice its entry's size. A file that is a
        link or lies through one, and a missing file, are not listed. */
    static juce::StringArray findDoubledFiles (const void* zipData, size_t zipSize, const juce::File& targetFolder);

    /** Rewrites every file that findDoubledFiles lists with its entry's bytes, whole (under a
        temporary name beside it, then renamed over it, as the install writes); every other file is
        left as it is. Returns the names of the files rewritten. */
    static juce::StringArray repairDoubledFiles (const void* zipData, size_t zipSize, const juce::File& targetFolder);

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
    bool installNow (juce::ThreadWithProgressWindow* task);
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

    JUCE_DECLARE_NON_COPYABLE (VersionManager)
};
