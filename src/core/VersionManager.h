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
    was extracted, so a partial installation is repeated at the next check. */
class VersionManager : public juce::ActionBroadcaster
{
public:
    VersionManager (const juce::File& rootFolder, juce::ActionListener* listener);
    ~VersionManager() override;

    /** True when the marker is missing and the archive is embedded. */
    bool needsFactoryContent() const;

    /** Installs the archive when the marker is missing. Returns true when the content is
        installed afterwards (already or now). */
    bool extractFactoryContent (juce::ThreadWithProgressWindow* task);

    /** When needed: directly on this thread, or on a thread of its own behind a progress window
        (the call returns at once; onDone runs on the message thread when the window closes). */
    void extractFactoryContentIfNeeded (bool direct, std::function<void()> onDone = {});
    bool isExtractionRunning() const { return task != nullptr && task->isThreadRunning(); }

    juce::File getVersionMarker() const { return versionMarker; }

    /** Extracts every entry of a zip archive into the folder, never outside it (entries with
        "..", absolute paths or links are refused). Progress runs from 0 to (n - 1) / n.
        Returns true when every entry was extracted. */
    static bool extractArchive (const void* zipData, size_t zipSize, const juce::File& targetFolder,
                                juce::ThreadWithProgressWindow* task);

private:
    juce::File rootFolder;
    juce::File settingsFolder;
    juce::File versionMarker;
    juce::ActionListener* listener = nullptr;
    std::unique_ptr<WorkerTask> task;

    JUCE_DECLARE_NON_COPYABLE (VersionManager)
};
