#pragma once

#include "base/WindowBoundsKeeper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

class GeneratorModel;

/** The background generation thread: one pass over the due patches per start. */
class GeneratorTaskInvisible : public juce::Thread
{
public:
    explicit GeneratorTaskInvisible (GeneratorModel& owner);
    ~GeneratorTaskInvisible() override;

    void run() override;

    /** Written by the message thread before each start. */
    void setPass (bool allPatches, const juce::String& exportFolder);

private:
    GeneratorModel& owner;
    bool all = false;
    juce::String folder;

    JUCE_DECLARE_NON_COPYABLE (GeneratorTaskInvisible)
};

/**
    The debounce of generation requests: each request sets the countdown to 10; the timer (20 ms)
    counts it down and starts the thread on the twelfth callback after the last request, about
    240 ms later. 10000 means idle.
*/
class GeneratorTaskTimer : public juce::Timer
{
public:
    static constexpr int idle = 10000;

    explicit GeneratorTaskTimer (GeneratorModel& owner);
    ~GeneratorTaskTimer() override;

    /** Starts the timer when idle; in every case the countdown becomes 10. */
    void trigger();
    void timerCallback() override;
    int getCountdown() const noexcept { return countdown; }

private:
    GeneratorModel& owner;
    int countdown = idle;

    JUCE_DECLARE_NON_COPYABLE (GeneratorTaskTimer)
};

/** Progress of a pass run behind a window (the MIDI export of every patch): the window or, in
    tests and headless use, a plain recorder of progress and cancellation. */
class GenerationProgress
{
public:
    virtual ~GenerationProgress() = default;
    virtual void setProgress (double progress) = 0;
    /** The user asked to cancel. */
    virtual bool shouldExit() const = 0;
};

/** A pass behind a progress window ("Corvalis: Generating new content..."): the MIDI export of
    every patch. Launched without a modal loop; onFinished runs on the message thread when the
    pass has ended or was cancelled. */
class GeneratorTask : public juce::ThreadWithProgressWindow, public GenerationProgress, private juce::Thread::Listener
{
public:
    GeneratorTask (GeneratorModel& owner, bool allPatches, juce::Component* centreAround, const juce::String& exportFolder);
    ~GeneratorTask() override;

    void run() override;
    void threadComplete (bool userPressedCancel) override;

    void setProgress (double progress) override { juce::ThreadWithProgressWindow::setProgress (progress); }
    bool shouldExit() const override { return threadShouldExit(); }

    std::function<void (bool cancelled)> onFinished;

private:
    void exitSignalSent() override;
    /** Asks the pass to stop as soon as the window's cancel button was pressed, so that the
        window, when it next looks, finds the thread ended instead of waiting for it. */
    void checkForCancel();

    struct CancelWatch : juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override { onTick(); }
    };

    GeneratorModel& owner;
    bool all;
    juce::String folder;
    CancelWatch cancelWatch;
    /** The window stays centred on the editor at its full size, its cancel button in it. */
    WindowBoundsKeeper windowPlacement;

    JUCE_DECLARE_NON_COPYABLE (GeneratorTask)
};
