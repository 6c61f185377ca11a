#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

/**
    A component shown in a real top-level window on this process's X display, for tests that need
    the real thing: input that comes through the X server (xdotool), and the pixels the display
    shows, child windows of other clients included.

    The tests of corvalis_gui_tests run on the message thread: their main runs RUN_ALL_TESTS on
    the main thread after initialising the framework, and this build permits modal loops, so a
    test pumps the dispatch loop itself while it waits (pumpUntil), and every helper here that
    waits (for the window to show, for xdotool to finish) keeps pumping meanwhile.

    ctest runs every test of corvalis_gui_tests under scripts/with-display, each on a display of
    its own; SKIP_WITHOUT_REAL_WINDOWS() skips a test where there is none.

    Positions are in the content component's coordinates.
*/
class RealWindow
{
public:
    /** Empty when this process can show real windows and drive them; otherwise the reason. */
    static juce::String whyUnavailable();

    /** Puts the content (not owned) in a window of its size titled title, and waits until the
        display shows it at rest (see waitUntilAtRest). */
    explicit RealWindow (juce::Component& content, const juce::String& title = "Corvalis test");

    /** The same window made hidden, as hosts build a plug-in's window before they show it: it
        exists (the content has its peer) but is not mapped until show(). */
    struct Hidden
    {
    };
    RealWindow (juce::Component& content, Hidden, const juce::String& title = "Corvalis test");
    ~RealWindow();

    /** Shows a window made hidden and waits until the display shows it at rest. */
    bool show();

    /** True once the display shows the window (every ancestor mapped). */
    bool isShown();

    /** Pumps until the window is viewable, where the framework placed it, and stays there for a
        few checks in a row: right after mapping it still moves (the framework shifts it once the
        window manager reports its frame), and input aimed at it can miss. */
    bool waitUntilAtRest (int timeoutMs = 30000);

    /** The same for a window of its own that the content opened (a progress window, an alert, a
        menu): pumps until the display shows it at rest, where the framework placed it. Input
        aimed at a window that has just been mapped can miss it. */
    static bool waitUntilAtRest (juce::Component& topLevelWindow, int timeoutMs = 30000);

    /** The X window's id, for tools outside the process. */
    unsigned long getWindowId() const;

    /** The position in the X window, in the display's pixels, of a position in the content. */
    juce::Point<int> toWindowPixels (juce::Point<int> contentPosition) const;

    // Input through the X server; each returns once xdotool has sent it, then pumps until the
    // content has had it (pumpUntil with the caller's own condition waits for its effect).
    bool moveMouse (juce::Point<int> position);
    bool click (juce::Point<int> position, int button = 1, int count = 1);
    bool drag (juce::Point<int> from, juce::Point<int> to, int button = 1);
    /** A click into a window of its own that the content opened (see waitUntilAtRest for the
        window), at a position in that window's component. */
    static bool clickWindow (juce::Component& topLevelWindow, juce::Point<int> position, int button = 1);
    /** Wheel notches: positive scrolls up (away from the user), negative down. */
    bool scroll (juce::Point<int> position, int notches);
    /** Types the text into the focused component (the window is activated first). */
    bool typeText (const juce::String& text);
    /** Presses keys by xdotool's names, e.g. "Return", "ctrl+z", "shift+Tab". */
    bool pressKeys (const juce::String& keys);

    /** The content's pixels as the display shows them, once the pending repaints have reached it
        (two grabs in a row agree); null when the window cannot be read. */
    juce::Image screenshot();

    /** Runs xdotool with these arguments, pumping the message loop until it ends. */
    static bool runXdotool (const juce::StringArray& arguments);

    /** Pumps the message loop until the condition holds or the time-out passes. The time-out is
        generous: it bounds a wait for work that a loaded machine may finish late, and costs nothing
        when the condition comes in time. */
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000);
    static void pumpFor (int milliseconds);

private:
    class Frame;
    bool activate();
    static bool clickAt (unsigned long windowId, juce::Point<int> pixels, int button, int count);

    juce::Component& content;
    std::unique_ptr<Frame> frame;
};

/** The share (0..1) of the image's pixels that are not that colour. */
double shareOfPixelsOtherThan (const juce::Image& image, juce::Colour colour);

/** Skips the test with the reason when this process cannot show real windows. */
#define SKIP_WITHOUT_REAL_WINDOWS()                                                                                              \
    if (const auto whyNoRealWindows = RealWindow::whyUnavailable(); whyNoRealWindows.isNotEmpty())                               \
    GTEST_SKIP() << whyNoRealWindows
