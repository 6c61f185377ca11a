#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/**
    A connection of its own to the X display (DISPLAY), for looking at a window the way the
    screen shows it: whether it is viewable, and its pixels, with the windows of other clients
    inside it (a hosted plug-in's own window) included, which drawing the window's components
    into an image cannot show. Use it on one thread.
*/
class DisplayWindowReader
{
public:
    DisplayWindowReader();
    ~DisplayWindowReader();

    /** Makes an X error on any connection of this process a line on stderr instead of its end, as
        hosts do. Without a handler of the process's own, Xlib's default one ends the process on
        the first error, and the framework (7.0.5) installs its handler only in applications of
        its own, not in a console program or a plug-in. Errors are a normal part of talking to a
        display whose windows other clients (the window manager) destroy at any moment: the
        framework's walk up the window tree (XQueryTree) from a window that has just gone away
        fails with BadWindow. */
    static void reportErrorsInsteadOfExiting();

    bool isConnected() const noexcept { return display != nullptr; }

    /** True when a window manager runs on the display (the framework's windows need the atoms
        one sets up: under a bare X server showing a window ends the process). */
    bool hasWindowManager();

    /** How the display has a window: gone (no such window), unmapped, mapped inside a window that
        is not (unviewable), or viewable (it and all its ancestors mapped). */
    enum class MapState
    {
        gone,
        unmapped,
        unviewable,
        viewable
    };
    MapState getMapState (unsigned long window);

    /** True when the window and all its ancestors are mapped. */
    bool isViewable (unsigned long window) { return getMapState (window) == MapState::viewable; }

    /** The first window with this title (WM_NAME) anywhere on the display, mapped or not; 0 when
        there is none. */
    unsigned long findWindowTitled (const juce::String& title);

    /** The windows inside this one: its children, theirs, and so on, nearest first. */
    std::vector<unsigned long> getWindowsInside (unsigned long window);

    /** The first window inside this one, nearest first, that takes drops (XdndAware): inside a
        host's window, the plug-in's own, as the plug-in's framework marks each window of its own
        so; 0 when there is none. */
    unsigned long findWindowTakingDropsInside (unsigned long window);

    /** Where the window is (its top left in root-window pixels) and its size, mapped or not. */
    std::optional<juce::Rectangle<int>> getScreenBounds (unsigned long window);

    /** Changes a property of no meaning on the window and on every window inside it, so that
        each client owning one of them gets an event. The framework (7.0.5) reads the X events of
        its connection when data arrives on it; events it read meanwhile while painting (looking
        for its own drawing's completion) wait in its queue until the next one arrives. A test that
        sends a click and then waits would wait for ever for the button release. */
    void wake (unsigned long window);

    /** The window's pixels (opaque), or a null image when the window is gone or not viewable.
        Parts of the window outside the screen come out black. */
    juce::Image grab (unsigned long window);

private:
    void* display = nullptr; // the Xlib Display, kept out of this header

    JUCE_DECLARE_NON_COPYABLE (DisplayWindowReader)
};
