/*
 * Runs importPackageZip on a worker thread in one of two ways, chosen by PackageImportJob::start:
 * behind a progress window with a cancel button when a primary display exists, else on a plain
 * thread. In both, the import's progress callback reports back the thread's exit request, so a
 * cancel press or the job's destruction stops the import. The result reaches onDone on the message
 * thread at most once. A job destroyed first stops its thread, waiting up to 10000 ms, and onDone
 * is not called.
 */
#include "storage/PackageImportTask.h"

namespace
{
/** Behind a progress window with a cancel button. */
class WindowedImport : public PackageImportJob, public juce::ThreadWithProgressWindow
{
public:
    // The base gets a progress bar, a cancel button and a 10000 ms wait when cancelling;
    // windowPlacement is built last, from the alert window the base has already made.
    WindowedImport (const juce::File& zip, const juce::File& folder, const PackageImportLimits& importLimits,
                    juce::Component* centreAround, Done whenDone)
        : juce::ThreadWithProgressWindow (windowTitle, true, true, 10000, {}, centreAround),
          zipFile (zip),
          presetsFolder (folder),
          limits (importLimits),
          onDone (std::move (whenDone)),
          windowPlacement (*getAlertWindow())
    {
        launchThread();
    }

    ~WindowedImport() override
    {
        // Set before the thread is stopped, so a threadComplete still to come leaves onDone
        // uncalled.
        deleted = true;
        stopThread (10000);
    }

    // The thread can have ended before threadComplete has run on the message thread; until then
    // the job still counts as running.
    bool isRunning() const override { return isThreadRunning() || ! finished; }

private:
    void run() override
    {
        result = importPackageZip (zipFile, presetsFolder, limits,
                                   [this] (double share)
                                   {
                                       setProgress (share);
                                       // A cancel press or stopThread makes threadShouldExit true,
                                       // and returning false makes the import take back what it
                                       // wrote.
                                       return ! threadShouldExit();
                                   });
    }

    void threadComplete (bool userPressedCancel) override
    {
        finished = true;
        if (deleted)
            return;
        // A cancel that came after the last file keeps the import: nothing half-done was left.
        juce::ignoreUnused (userPressedCancel);
        // Moved into a local first, so the callback runs at most once and stays alive even if it
        // deletes this job.
        if (auto done = std::move (onDone))
            done (result);
    }

    juce::File zipFile, presetsFolder;
    PackageImportLimits limits;
    Done onDone;
    PackageImportResult result;
    std::atomic<bool> deleted{ false };
    bool finished = false;
    WindowBoundsKeeper windowPlacement;
};

/** The same without a window. */
class QuietImport : public PackageImportJob, private juce::Thread, private juce::AsyncUpdater
{
public:
    QuietImport (const juce::File& zip, const juce::File& folder, const PackageImportLimits& importLimits, Done whenDone)
        : juce::Thread ("PackageImport"),
          zipFile (zip),
          presetsFolder (folder),
          limits (importLimits),
          onDone (std::move (whenDone))
    {
        startThread();
    }

    ~QuietImport() override
    {
        stopThread (10000);
        // Drops a completion not yet delivered, so onDone is not called after deletion.
        cancelPendingUpdate();
    }

    // finished is set only on the message thread, in handleAsyncUpdate.
    bool isRunning() const override { return ! finished; }

private:
    void run() override
    {
        result = importPackageZip (zipFile, presetsFolder, limits, [this] (double) { return ! threadShouldExit(); });
        // Hands completion to the message thread, where handleAsyncUpdate delivers the result.
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        finished = true;
        if (auto done = std::move (onDone))
            done (result);
    }

    juce::File zipFile, presetsFolder;
    PackageImportLimits limits;
    Done onDone;
    PackageImportResult result;
    bool finished = false;
};
} // namespace

std::unique_ptr<PackageImportJob> PackageImportJob::start (const juce::File& zipFile, const juce::File& presetsFolder,
                                                           const PackageImportLimits& limits, juce::Component* centreAround,
                                                           Done onDone)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return std::make_unique<QuietImport> (zipFile, presetsFolder, limits, std::move (onDone));
    return std::make_unique<WindowedImport> (zipFile, presetsFolder, limits, centreAround, std::move (onDone));
}
