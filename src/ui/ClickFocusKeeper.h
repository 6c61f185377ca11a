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
    - A click makes the window remember the component the click gave the focus to (a loss and a
      gain of the window's focus told to the window), so that the hand-back gives it back there.
    - A host that moves the system's focus within its own window at the moment of the click
      leaves no component focused (the framework gives the focus only to a window that has the
      system's): the text field clicked is then the one meant, and takes the focus once the
      window has the system's focus again (KeyboardFocusHolder tells the keeper).
    - When the focus goes to the component the window remembered from before (the hand-back),
      the clicked component takes it back, once the window has the system's focus.
    - Until then, the focus leaving every component, or a hand-back, keeps the watch on: the
      window's focus may come and go again. Any other move of the focus (a Tab, the program's)
      is the user's or the program's own and ends the watch, as does putting the focus right.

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

    /** Called when a window took the system's focus back (KeyboardFocusHolder): the clicked
        component in it gets the focus, if the framework's focus is nowhere else. */
    void windowTookTheFocus (juce::ComponentPeer& peer);

private:
    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;
    void giveFocus (juce::Component& target);
    static void rememberInItsWindow (juce::Component& component);

    juce::Component::SafePointer<juce::Component> clicked;

    JUCE_DECLARE_NON_COPYABLE (ClickFocusKeeper)
};
