#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps the keyboard focus on the component that a click gave it to, when the window's own
    focus arrives only after the click.

    A click into a window that has lost the system's keyboard focus meets a race on X11. The
    window manager (as desktops configure it, a click focuses the window) first gives the system's
    focus to the host's top-level window, which takes it from the plug-in's window inside; then it
    passes the click on. The framework gives the clicked component (a text field) the focus and
    asks the system for it, and when the system's focus then reaches the plug-in's window, the
    framework hands it to the component that had it before the window lost it: the viewer, a
    button. The field keeps its caret, and the typing goes elsewhere. A host that embeds the
    plug-in's window the way the framework's hosts do meets this on every such click.

    The keeper watches the clicks of this module's windows and the focus changes that follow.
    When the focus moves from the component the last click left it on to the component that the
    window remembered from before it lost the focus (the framework's hand-back), and the window
    has the system's focus, the focus goes back to the clicked component, once: that ends the
    watch, since the window goes on remembering the old component, and a Tab or the program may
    move the focus there later. A focus that leaves every component because the window lost the
    system's focus keeps the watch on; any other move of the focus is the user's or the
    program's own, and ends it until the next click.

    One keeper serves all the windows of the module (hold it through a SharedResourcePointer);
    everything here runs on the message thread.
*/
class ClickFocusKeeper : private juce::FocusChangeListener, private juce::MouseListener
{
public:
    ClickFocusKeeper();
    ~ClickFocusKeeper() override;

    /** The component the last click left the focus on, while the keeper watches it. */
    juce::Component* getClickedComponent() const noexcept { return clicked.getComponent(); }

private:
    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component::SafePointer<juce::Component> clicked;

    JUCE_DECLARE_NON_COPYABLE (ClickFocusKeeper)
};
