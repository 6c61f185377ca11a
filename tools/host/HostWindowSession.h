#pragma once

#include "DisplayWindowReader.h"
#include "DropForwarder.h"
#include "FocusForwarder.h"
#include "HostSession.h"
#include "HostWindow.h"
#include "RealTimeAudioThread.h"
#include "ToolkitFocusModel.h"
#include "WindowRestWatch.h"

/**
    corvalis-host --gui: the plug-in's editor in a real window while the scripted transport plays
    in real time on an audio thread of its own. Everything here runs on the message thread, which
    runs the framework's dispatch loop; a timer watches the window and the clock. Files dragged
    from other applications onto the window reach the plug-in's own window (DropForwarder), and so
    does the keyboard focus the window gets (FocusForwarder), unless --embed-like keeps the focus
    as the hosts built on GTK or Qt keep it (ToolkitFocusModel).

    --editor-probe makes an editor and deletes it unshown before the window opens, and
    --window-hidden-for makes the first window hidden and shows it later: the ways hosts come to
    an editor that a user sees.

    The run ends when the transport's --seconds have been played, when the window is closed, or
    after the last of --editor-open-close cycles. Then the dispatch loop stops, the editor is
    deleted (before the plug-in), the audio thread stopped and the outputs written as in a headless
    run.
*/
class HostWindowSession : private juce::Timer, private juce::ComponentListener
{
public:
    explicit HostWindowSession (HostOptions options);
    ~HostWindowSession() override;

    /** Loads and prepares the plug-in, opens its editor and starts playing; false (with the reason
        printed) when that fails. Then run the dispatch loop: the session stops it when it ends. */
    bool start();

    /** After the dispatch loop: deletes the editor, stops the audio thread and writes the outputs;
        returns the process's exit code, 0 when everything asked for was done. */
    int finish();

private:
    void timerCallback() override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;

    double secondsSinceStart() const;
    bool openEditor();
    void closeEditor();
    unsigned long windowId() const;
    bool isWindowAtRest();
    void writeWindowId();
    void takeDueScreenshots();
    void stepOpenCloseCycles();
    void fail (const juce::String& reason);
    void end();

    HostSession session;
    const HostOptions& options;
    RealTimeAudioThread audioThread;
    DisplayWindowReader displayReader;
    DropForwarder dropForwarder;
    FocusForwarder focusForwarder;
    std::unique_ptr<ToolkitFocusModel> toolkitModel;
    WindowRestWatch restWatch;
    std::unique_ptr<HostWindow> window;
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor;

    double startMs = 0.0;
    double endSeconds = 0.0;
    bool windowIdWritten = false;
    bool closeRequested = false;
    bool ended = false;
    size_t nextScreenshot = 0;
    juce::StringArray errors;

    // --editor-open-close: cycles done so far, and when the current open or closed phase began.
    int cyclesDone = 0;
    double phaseStartMs = 0.0;
    bool windowWasShown = false;
    bool windowEverShown = false;
};
