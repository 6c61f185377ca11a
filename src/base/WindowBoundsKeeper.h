#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps a window of its own (a progress window, a box over the editor) at the bounds it was laid
    out with, from the moment it is shown for as long as it lives, until the user drags it.

    Under a busy window manager the framework (7.0.5, X11) can take a place or size the X server
    reports for a new window before the window manager has carried out the framework's own request
    as the window's bounds, and lay the window out from them: the window then shows in the
    screen's top left corner instead of over the editor, or cut down to its title with its buttons
    outside. Each check (every 20 ms, on the message thread) puts such a window back.
*/
class WindowBoundsKeeper : private juce::Timer, private juce::MouseListener
{
public:
    /** Keeps the window at its bounds now. */
    explicit WindowBoundsKeeper (juce::Component& window);
    ~WindowBoundsKeeper() override;

    /** The window was laid out again on purpose (new content): keeps its bounds now. */
    void keepCurrentBounds();

    /** True while it still keeps the window in place (it has not been dragged, and lives). */
    bool isKeeping() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override;
    void mouseDrag (const juce::MouseEvent&) override;

    juce::Component::SafePointer<juce::Component> window;
    juce::Rectangle<int> laidOut;

    JUCE_DECLARE_NON_COPYABLE (WindowBoundsKeeper)
};
