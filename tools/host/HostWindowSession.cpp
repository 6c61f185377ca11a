#include "HostWindowSession.h"

#include <iostream>

namespace
{
// How long each --editor-open-close cycle keeps the editor shown, and closed.
constexpr double openCycleMs = 100.0;
constexpr double closedCycleMs = 50.0;
// A window that does not show within this long counts as failed (a loaded machine can take
// seconds to map and paint one).
constexpr double showTimeoutMs = 30000.0;
// The bar of the host's own above the editor, with --embed-like.
constexpr int hostBarHeight = 28;
} // namespace

HostWindowSession::HostWindowSession (HostOptions o)
    : session (std::move (o)),
      options (session.getOptions()),
      audioThread (session)
{
}

HostWindowSession::~HostWindowSession()
{
    stopTimer();
    closeEditor();
    audioThread.stopThread (10000);
}

bool HostWindowSession::start()
{
    juce::String error;
    if (! displayReader.isConnected())
        error = "--gui needs an X display (DISPLAY); scripts/with-display gives one";
    else if (! displayReader.hasWindowManager())
        error = "--gui needs a window manager on the display; scripts/with-display runs one";
    else if (options.embedLike.isNotEmpty()
             && ! (toolkitModel = std::make_unique<ToolkitFocusModel> (
                       options.embedLike == "gtk" ? ToolkitFocusModel::Toolkit::gtk : ToolkitFocusModel::Toolkit::qt,
                       options.focusDelayMs, options.wmFocusDelayMs, options.hostInsists))
                      ->isWorking())
        error = "--embed-like needs the X input extension (version 2) on the display";
    else if (session.prepare (error))
    {
        session.reserveForRealTime();
        if (options.editorProbe)
        {
            // As hosts ask whether a plug-in has an editor: one is made, and deleted unshown.
            std::unique_ptr<juce::AudioProcessorEditor> probe (session.getPlugin().createEditorIfNeeded());
            if (probe == nullptr)
                error = "the plug-in has no editor";
        }
        if (error.isEmpty() && ! openEditor())
            error = "the plug-in has no editor";
    }

    if (error.isNotEmpty())
    {
        std::cerr << "corvalis-host: " << error << std::endl;
        return false;
    }

    startMs = phaseStartMs = juce::Time::getMillisecondCounterHiRes();
    audioThread.startThread (juce::Thread::Priority::highest);
    startTimer (10);
    return true;
}

double HostWindowSession::secondsSinceStart() const
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
}

bool HostWindowSession::openEditor()
{
    std::unique_ptr<juce::AudioProcessorEditor> created (session.getPlugin().createEditorIfNeeded());
    if (created == nullptr)
        return false;
    editor = created.get();
    editor->addComponentListener (this);
    // --window-hidden-for: the first window is made hidden, and shown by the timer.
    const bool hidden = options.windowHiddenSeconds > 0.0 && ! windowEverShown && cyclesDone == 0;
    window = std::make_unique<HostWindow> (
        std::move (created), [this] { closeRequested = true; }, ! hidden, toolkitModel != nullptr ? hostBarHeight : 0);
    windowIdWritten = false;
    windowWasShown = false;
    restWatch.reset();
    return true;
}

void HostWindowSession::closeEditor()
{
    if (editor != nullptr)
        editor->removeComponentListener (this);
    dropForwarder.attach (0);
    focusForwarder.attach (0);
    if (toolkitModel != nullptr)
        toolkitModel->attach (0);
    window.reset(); // deletes the editor first
    windowWasShown = false;
}

unsigned long HostWindowSession::windowId() const
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    return peer != nullptr ? static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()))
                           : 0;
}

bool HostWindowSession::isWindowAtRest()
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    return peer != nullptr && restWatch.check (displayReader, *peer);
}

void HostWindowSession::writeWindowId()
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (options.windowIdOut.isEmpty() || peer == nullptr || editor == nullptr)
        return;

    // The editor's bounds within the X window, in the display's pixels.
    const auto scale = peer->getPlatformScaleFactor();
    const auto area = (window->getEditorArea().toDouble() * scale).toNearestInt();
    const auto text = "window " + juce::String (windowId()) + "\neditor " + juce::String (area.getX()) + " "
                      + juce::String (area.getY()) + " " + juce::String (area.getWidth()) + " " + juce::String (area.getHeight())
                      + "\n";

    // Written aside and moved into place, so a reader never sees half a file.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (options.windowIdOut);
    const auto temporary = target.getSiblingFile (target.getFileName() + ".part");
    if (! temporary.replaceWithText (text) || ! temporary.moveFileTo (target))
        fail ("cannot write " + options.windowIdOut);
    windowIdWritten = true;
}

void HostWindowSession::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && windowIdWritten)
        writeWindowId();
}

void HostWindowSession::takeDueScreenshots()
{
    while (nextScreenshot < options.screenshots.size() && options.screenshots[nextScreenshot].seconds <= secondsSinceStart())
    {
        const auto& request = options.screenshots[nextScreenshot++];
        const auto image = displayReader.grab (windowId());
        auto target = juce::File::getCurrentWorkingDirectory().getChildFile (request.file);
        target.deleteFile();
        juce::FileOutputStream out (target);
        juce::PNGImageFormat png;
        if (image.isNull())
            fail ("the window could not be read from the display for " + request.file);
        else if (! out.openedOk() || ! png.writeImageToStream (image, out))
            fail ("cannot write " + request.file);
    }
}

void HostWindowSession::stepOpenCloseCycles()
{
    if (cyclesDone >= options.editorOpenCloseCycles)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (window != nullptr)
    {
        // Open: shown on the display for a moment, then closed.
        if (! windowWasShown)
        {
            if (now - phaseStartMs > showTimeoutMs)
                fail ("the editor's window did not show in cycle " + juce::String (cyclesDone + 1));
            return;
        }
        if (now - phaseStartMs >= openCycleMs)
        {
            ++cyclesDone;
            phaseStartMs = now;
            // The last close ends the run, and happens with the end (finish()).
            if (cyclesDone == options.editorOpenCloseCycles)
                closeRequested = true;
            else
                closeEditor();
        }
    }
    else if (now - phaseStartMs >= closedCycleMs)
    {
        if (! openEditor())
            fail ("the plug-in gave no editor in cycle " + juce::String (cyclesDone + 1));
        phaseStartMs = now;
    }
}

void HostWindowSession::timerCallback()
{
    // Input a script sent reaches the editors now, not with the next event (DisplayWindowReader::wake).
    if (window != nullptr)
        displayReader.wake (windowId());
    dropForwarder.dispatchPending();

    if (window != nullptr && ! window->isVisible() && secondsSinceStart() >= options.windowHiddenSeconds)
        window->setVisible (true);
    if (window != nullptr && window->restoreEditorSize())
        restWatch.reset();

    if (window != nullptr && ! windowWasShown && isWindowAtRest())
    {
        windowWasShown = windowEverShown = true;
        dropForwarder.attach (windowId());
        if (toolkitModel != nullptr)
            toolkitModel->attach (windowId());
        else
            focusForwarder.attach (windowId());
        if (options.editorOpenCloseCycles > 0)
            phaseStartMs = juce::Time::getMillisecondCounterHiRes();
        writeWindowId();
    }

    if (windowWasShown)
    {
        focusForwarder.check();
        takeDueScreenshots();
    }
    stepOpenCloseCycles();

    // The transport's seconds may run out before a loaded machine has put the window on the
    // display: the run then waits for the window, up to the time-out, so that it always checks a
    // window that showed.
    const bool windowStillDue = window != nullptr && ! windowEverShown
                                && secondsSinceStart() * 1000.0 < showTimeoutMs + options.windowHiddenSeconds * 1000.0;
    if ((audioThread.hasFinished() && ! windowStillDue) || closeRequested || ! errors.isEmpty())
        end();
}

void HostWindowSession::fail (const juce::String& reason)
{
    errors.addIfNotAlreadyThere (reason);
}

void HostWindowSession::end()
{
    if (ended)
        return;
    ended = true;
    stopTimer();
    endSeconds = secondsSinceStart();
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

int HostWindowSession::finish()
{
    // The editor goes once the dispatch loop has stopped, not from one of its callbacks: the
    // framework's VST3 hosting still calls a plug-in's file-descriptor callback that was due in
    // the same pass of the loop as the close, which leaves an entry in its run loop behind that it
    // then unregisters a second time (and asserts on) when the plug-in goes.
    const auto seconds = endSeconds;
    closeEditor();
    audioThread.stopThread (10000);

    for (auto i = nextScreenshot; i < options.screenshots.size(); ++i)
        fail ("no screenshot at " + juce::String (options.screenshots[i].seconds) + " s: the run ended at "
              + juce::String (seconds, 2) + " s");
    if (cyclesDone < options.editorOpenCloseCycles)
        fail ("the editor opened and closed " + juce::String (cyclesDone) + " of " + juce::String (options.editorOpenCloseCycles)
              + " times before the run ended");
    if (! windowEverShown)
        fail ("the editor's window never showed on the display");

    if (toolkitModel != nullptr && options.hostKeysOut.isNotEmpty()
        && ! juce::File::getCurrentWorkingDirectory()
                 .getChildFile (options.hostKeysOut)
                 .replaceWithText (toolkitModel->getActionsRun()))
        fail ("cannot write " + options.hostKeysOut);

    juce::String error;
    if (! session.finish (error))
        fail (error);

    for (const auto& e : errors)
        std::cerr << "corvalis-host: " << e << std::endl;
    return errors.isEmpty() ? 0 : 1;
}
