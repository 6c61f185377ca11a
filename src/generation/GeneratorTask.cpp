#include "generation/GeneratorTask.h"

#include "generation/GeneratorHost.h"
#include "generation/GeneratorModel.h"

GeneratorTaskInvisible::GeneratorTaskInvisible (GeneratorModel& model)
    : juce::Thread ("GeneratorTaskInvisible"),
      owner (model)
{
}

GeneratorTaskInvisible::~GeneratorTaskInvisible()
{
    stopThread (-1);
}

void GeneratorTaskInvisible::run()
{
    owner.runPass (all, nullptr, folder, owner.passInputs);
}

void GeneratorTaskInvisible::setPass (bool allPatches, const juce::String& exportFolder)
{
    all = allPatches;
    folder = exportFolder;
}

//==============================================================================
GeneratorTaskTimer::GeneratorTaskTimer (GeneratorModel& model)
    : owner (model)
{
}

GeneratorTaskTimer::~GeneratorTaskTimer()
{
    stopTimer();
}

void GeneratorTaskTimer::trigger()
{
    if (countdown > 200)
        startTimer (20);
    countdown = 10;
}

void GeneratorTaskTimer::timerCallback()
{
    if (countdown >= 0)
    {
        --countdown;
        return;
    }
    // A pass behind the progress window (the export) finishes first.
    if (owner.isGenerationRunning())
        return;
    countdown = idle;
    stopTimer();
    owner.startInvisiblePass();
}

//==============================================================================
GeneratorTask::GeneratorTask (GeneratorModel& model, bool allPatches, juce::Component* centreAround,
                              const juce::String& exportFolder)
    : juce::ThreadWithProgressWindow ("Corvalis: Generating new content...", true, allPatches, 1000, {}, centreAround),
      owner (model),
      all (allPatches),
      folder (exportFolder),
      windowPlacement (*getAlertWindow())
{
    // Cancelling asks the running render to stop at its next tick, well before the window would
    // give up waiting for the thread.
    addListener (this);
    cancelWatch.onTick = [this] { checkForCancel(); };
    cancelWatch.startTimer (20);
}

GeneratorTask::~GeneratorTask()
{
    cancelWatch.stopTimer();
    removeListener (this);
}

void GeneratorTask::checkForCancel()
{
    // The window is modal from the launch until it is cancelled or closed.
    auto* window = getAlertWindow();
    if (window == nullptr || ! isThreadRunning() || window->isCurrentlyModal (false) || threadShouldExit())
        return;
    signalThreadShouldExit();
    cancelWatch.stopTimer();
}

void GeneratorTask::run()
{
    setProgress (2.0);
    owner.runPass (all, this, folder, owner.passInputs);
}

void GeneratorTask::exitSignalSent()
{
    owner.getHost().requestStop();
}

void GeneratorTask::threadComplete (bool userPressedCancel)
{
    cancelWatch.stopTimer();
    // Cancelled is what the user asked for, also when the pass noticed it before the window did.
    if (onFinished)
        onFinished (userPressedCancel || threadShouldExit());
}
