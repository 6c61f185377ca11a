#pragma once

#include "base/WindowBoundsKeeper.h"
#include "storage/TagBrowserDataModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A rescan of the preset database running on a thread of its own. The result is put in place on
    the message thread when the scan ends; a job deleted before that stops its scan and drops it. */
class ScanJob
{
public:
    virtual ~ScanJob() = default;
    virtual void launch() = 0;

    /** The window form when asked for and a display is there to show it, else the quiet one. */
    static std::unique_ptr<ScanJob> create (TagBrowserDataModel& model, TagBrowserDataModel::ScanInput input,
                                            std::function<void()> onDone, bool withWindow, juce::Component* centreAround);
};

/** The scan behind a progress window without cancel button, centred on the component given (the
    editor) and kept there. The window's modal state does not block the message thread: launch
    returns at once. */
class ScanTask : public ScanJob, public juce::ThreadWithProgressWindow, public TagBrowserDataModel::ProgressSink
{
public:
    ScanTask (TagBrowserDataModel& model, TagBrowserDataModel::ScanInput input, std::function<void()> onDone,
              juce::Component* centreAround);
    ~ScanTask() override;

    void launch() override { launchThread(); }
    void run() override;
    void threadComplete (bool userPressedCancel) override;
    void setScanProgress (double progress) override { setProgress (progress); }

private:
    TagBrowserDataModel& model;
    TagBrowserDataModel::ScanInput input;
    std::function<void()> onDone;
    TagBrowserDataModel::ScanResult result;
    std::atomic<bool> abandoned{ false };
    WindowBoundsKeeper windowPlacement;
};

/** The same scan without a window: a scan the user did not ask for, or no display to show one on. */
class QuietScanTask : public ScanJob, private juce::Thread, private juce::AsyncUpdater
{
public:
    QuietScanTask (TagBrowserDataModel& model, TagBrowserDataModel::ScanInput input, std::function<void()> onDone);
    ~QuietScanTask() override;

    void launch() override { startThread(); }

private:
    void run() override;
    void handleAsyncUpdate() override;

    TagBrowserDataModel& model;
    TagBrowserDataModel::ScanInput input;
    std::function<void()> onDone;
    TagBrowserDataModel::ScanResult result;
};
