#include "storage/ScanTask.h"

std::unique_ptr<ScanJob> ScanJob::create (TagBrowserDataModel& model, TagBrowserDataModel::ScanInput input,
                                          std::function<void()> onDone, bool withWindow, juce::Component* centreAround)
{
    if (! withWindow || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return std::make_unique<QuietScanTask> (model, std::move (input), std::move (onDone));
    return std::make_unique<ScanTask> (model, std::move (input), std::move (onDone), centreAround);
}

//==============================================================================
ScanTask::ScanTask (TagBrowserDataModel& modelToScan, TagBrowserDataModel::ScanInput scanInput, std::function<void()> whenDone,
                    juce::Component* centreAround)
    : juce::ThreadWithProgressWindow (juce::String ("Corvalis") + ": Updating preset database...", true, false, 10000, {},
                                      centreAround),
      model (modelToScan),
      input (std::move (scanInput)),
      onDone (std::move (whenDone)),
      windowPlacement (*getAlertWindow())
{
}

ScanTask::~ScanTask()
{
    abandoned = true;
    stopThread (10000);
}

void ScanTask::run()
{
    setProgress (2.0);
    // The scan works on a copy of the cache made on the message thread; the model itself is not
    // touched from this thread.
    result = TagBrowserDataModel::scan (std::move (input), this, [this] { return abandoned.load() || threadShouldExit(); });
    // The window stays a moment, so that a quick scan does not flash by.
    if (! result.abandoned)
        wait (400);
}

void ScanTask::threadComplete (bool)
{
    // A scan stopped early (its window was closed under it) is dropped; the model keeps its cache.
    model.applyScanResult (std::move (result));
    if (auto done = std::move (onDone))
        done();
}

//==============================================================================
QuietScanTask::QuietScanTask (TagBrowserDataModel& modelToScan, TagBrowserDataModel::ScanInput scanInput,
                              std::function<void()> whenDone)
    : juce::Thread ("ScanTask"),
      model (modelToScan),
      input (std::move (scanInput)),
      onDone (std::move (whenDone))
{
}

QuietScanTask::~QuietScanTask()
{
    stopThread (10000);
    cancelPendingUpdate();
}

void QuietScanTask::run()
{
    result = TagBrowserDataModel::scan (std::move (input), nullptr, [this] { return threadShouldExit(); });
    triggerAsyncUpdate();
}

void QuietScanTask::handleAsyncUpdate()
{
    model.applyScanResult (std::move (result));
    if (auto done = std::move (onDone))
        done();
}
