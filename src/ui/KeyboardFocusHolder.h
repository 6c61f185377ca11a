#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

class ClickFocusKeeper;

/**
    Keeps the system's keyboard focus in an editor's window while a text field of the editor has
    the keys, against hosts that move it within their own window.

    A host built on GTK 2 embeds the plug-in's window (XEmbed) and keeps the X focus on a small
    focus window of its own: it moves the focus there a moment after the window manager focuses
    its window (on a click, on an activation), runs its own shortcuts on the keys that reach it
    there and passes the rest to the plug-in's window, which drops them, since its framework takes
    the focus as lost. A Qt host leaves the focus on its top-level window when it is activated.
    Either way the field shows its caret while the keys act on the user's session.

    The holder watches where the X focus goes (a connection of its own to the display, read when
    events arrive). A text field that has the keys when the focus leaves the editor's window keeps
    a claim on them: whenever the focus then lies on a window of the host's own, the editor's window
    takes it back. That is the host's move from the editor's window into its own, the window's
    activation again, and every further move within the host's window: a GTK host's window manager
    first focuses the host's top-level window and the host then moves the focus on to its focus
    window, and a move at a bad moment must not lose the field its keys. The text field is the one
    the last click chose (the ClickFocusKeeper's), else the one with the framework's focus, else
    the one the window remembers. The claim ends when the editor's window has the focus again,
    when the pointer lies on the host's own controls as the focus moves (the user clicked them; the
    window manager's frame, title bar included, is not the host's), or when the host keeps taking
    the focus back (more than a few times a second): the host keeps the keys then.

    On other systems than X11, and without a display, it does nothing. Message thread only.
*/
class KeyboardFocusHolder : private juce::ComponentMovementWatcher
{
public:
    KeyboardFocusHolder (juce::Component& editor, ClickFocusKeeper& keeper);
    ~KeyboardFocusHolder() override;

private:
    enum class Place
    {
        editor,
        host,
        elsewhere
    };

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { attach(); }
    void componentVisibilityChanged() override { attach(); }

    void attach();
    void detach();
    void readEvents();
    void watchAncestors();
    void focusMoved();
    Place whereIsTheFocus();
    bool textFieldHasTheKeys() const;
    bool pointerIsOnHostControls();
    unsigned long findHostsClientWindow();
    void takeTheFocus();

    juce::Component& editor;
    ClickFocusKeeper& keeper;
    void* display = nullptr; // our own connection: the Xlib Display, kept out of this header
    unsigned long window = 0, outer = 0;
    juce::Array<unsigned long> watched;
    Place last = Place::elsewhere;
    bool fieldClaimsTheKeys = false;
    std::deque<double> recentTakes;

    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusHolder)
};
