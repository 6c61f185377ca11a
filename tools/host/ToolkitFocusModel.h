#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/**
    The keyboard focus around the plug-in's window as the hosts built on the common toolkits keep
    it, which the framework's own hosting (the --gui default) does not.

    - gtk: a GTK 2 host embeds the plug-in's window in a socket (XEmbed) and keeps the X focus on a
      small focus window of its own. The window manager's focus of its window (a click on the
      title bar or into the window, an activation) comes in two steps: the manager puts the X focus
      on the host's top-level window, and a moment later (wmFocusDelayMs) the host moves it on to
      its focus window. Each click into the window moves it there too, a moment after the click
      (focusDelayMs). The host runs its own bindings for plain keys (l, a, s, e, space, Home, End,
      Return) and sends every other key on to the plug-in's window.
    - qt: a Qt host leaves the X focus on its top-level window when the window is activated again
      and when the user clicks its own controls (a moment later, focusDelayMs), and runs the same
      bindings on the keys that reach it there; clicks into the plug-in's window it leaves alone.

    A host that insists (insists) also takes the focus back each time it goes into the plug-in's
    window, a moment later (wmFocusDelayMs), however often that is.

    The bindings that ran are kept, in order, as the names of their actions ("Loop", "Solo"...):
    keys a user typed into the plug-in's text field must never run one.

    It has a connection of its own to the X display (DISPLAY), read on the message thread when
    events arrive. Everything here runs on the message thread.
*/
class ToolkitFocusModel : private juce::Timer
{
public:
    enum class Toolkit
    {
        gtk,
        qt
    };

    ToolkitFocusModel (Toolkit, int focusDelayMs, int wmFocusDelayMs, bool insists = false);
    ~ToolkitFocusModel() override;

    /** Watches this top-level window (replacing the one before); 0 for none. */
    void attach (unsigned long topLevelWindow);

    /** The names of the actions the host's key bindings ran, one a line. */
    juce::String getActionsRun() const { return actions.joinIntoString ("\n"); }

    /** True when the display lets it do what it models (the X input extension, for the clicks). */
    bool isWorking() const noexcept { return working; }

private:
    void readEvents();
    void handleEvent (void* xevent);
    void timerCallback() override;
    /** The host's moves of the focus within its window, each due a moment after what set it off. */
    enum Move
    {
        afterClick,
        afterWindowManager,
        moveKinds
    };

    void moveFocusSoon (Move);
    /** Whether the X focus lies on the window or inside it (never for no window). */
    bool focusIsIn (unsigned long window) const;
    bool isPointerIn (unsigned long window) const;
    unsigned long findPluginWindow() const;

    Toolkit toolkit;
    int delayMs[moveKinds];
    bool insists;
    void* display = nullptr; // the Xlib Display, kept out of this header
    int inputExtension = -1;
    bool working = false;
    unsigned long topLevel = 0, focusWindow = 0;
    bool wasInside = false;
    double moveDueMs[moveKinds] = {}; // 0 for none due
    juce::StringArray actions;

    JUCE_DECLARE_NON_COPYABLE (ToolkitFocusModel)
};
