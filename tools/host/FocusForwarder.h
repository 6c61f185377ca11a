#pragma once

#include <juce_core/juce_core.h>

/**
    Passes the keyboard focus on to the plug-in's own window inside the host's window, as hosts
    do with the editors they embed.

    When the user activates the host's window (a click on its title bar, a switch from another
    application), the window manager gives the focus to the host's top-level window, and the
    framework passes it on to a window of its own in it: the keys typed then reach the host, not
    the plug-in's editor, whose text field lost its caret with the focus. Whenever the focus lies
    on the host's own windows, the forwarder moves it to the plug-in's window (the window below
    the host's that takes drops: the plug-in's framework marks its windows so), whose framework
    then gives it back to the component that had it. Focus on the plug-in's windows, or outside
    the host's window, stays where it is.

    It has a connection of its own to the X display (DISPLAY); check() runs on the message thread.
*/
class FocusForwarder
{
public:
    FocusForwarder();
    ~FocusForwarder();

    /** Watches this top-level window (replacing the one before); 0 for none. */
    void attach (unsigned long topLevelWindow);

    /** Moves the focus to the plug-in's window when it lies on the host's own windows; call it at
        short intervals. True when it moved it. */
    bool check();

private:
    void* display = nullptr; // the Xlib Display, kept out of this header
    unsigned long topLevel = 0;
    unsigned long lastFocus = 0;

    JUCE_DECLARE_NON_COPYABLE (FocusForwarder)
};
