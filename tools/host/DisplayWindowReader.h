#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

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

    bool isConnected() const noexcept { return display != nullptr; }

    /** True when a window manager runs on the display (the framework's windows need the atoms
        one sets up: under a bare X server showing a window ends the process). */
    bool hasWindowManager();

    /** True when the window and all its ancestors are mapped. */
    bool isViewable (unsigned long window);

    /** Where the window is on the screen (its top left in root-window pixels) and its size, while
        it is viewable. */
    std::optional<juce::Rectangle<int>> getScreenBounds (unsigned long window);

    /** The window's pixels (opaque), or a null image when the window is gone or not viewable.
        Parts of the window outside the screen come out black. */
    juce::Image grab (unsigned long window);

private:
    void* display = nullptr; // the Xlib Display, kept out of this header

    JUCE_DECLARE_NON_COPYABLE (DisplayWindowReader)
};
