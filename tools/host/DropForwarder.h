#pragma once

#include <juce_core/juce_core.h>

/**
    Passes drags from other applications (a file manager's files) on to the plug-in's own window
    inside the host's window, as hosts do.

    A drag source on X (XDND) talks to the top-level window under the mouse: the host's window,
    not the plug-in's window embedded in it, whose framework would handle the drop. The host's
    window names a window of this forwarder as its XDND proxy (the XdndProxy property), so the
    source sends its messages there. The forwarder acts as the source towards the deepest window
    under the mouse that takes drops (the plug-in's): it passes the source's enter, position,
    leave and drop messages on to that window with its own window as the sender, and the plug-in's
    status and finished answers back to the source as the host's window's, as a proxy answers.
    The data goes straight from the source to the plug-in (the plug-in asks the source's
    selection). Where no such window is under the mouse, it refuses the drop.

    It has a connection of its own to the X display (DISPLAY), read on the message thread.
*/
class DropForwarder
{
public:
    DropForwarder();
    ~DropForwarder();

    bool isConnected() const noexcept { return display != nullptr; }

    /** Forwards the drops on this top-level window (replacing the one before); 0 for none. */
    void attach (unsigned long topLevelWindow);

    /** Handles the messages that have arrived (they are also handled as they arrive). */
    void dispatchPending();

private:
    struct Message;
    void handle (const Message& message);
    void enterTarget (unsigned long target);
    void leaveTarget();
    unsigned long findTargetAt (int rootX, int rootY);
    void send (unsigned long window, const Message& message);
    void answerSource (const char* type, long flags);

    void* display = nullptr; // the Xlib Display, kept out of this header
    unsigned long proxy = 0, topLevel = 0;

    // The drag in progress: its source, the enter message as the source sent it, and the window
    // that gets it now.
    unsigned long source = 0, target = 0;
    long enterFlags = 0, enterTypes[3] = {};

    JUCE_DECLARE_NON_COPYABLE (DropForwarder)
};
