/*
 * Remembers the window's bounds and, every 20 ms, sets a visible on-screen window back to them
 * when they differ. keepCurrentBounds takes new bounds, and a drag on the window or any child, or
 * the window's deletion, stops the checks.
 */
#include "base/WindowBoundsKeeper.h"

WindowBoundsKeeper::WindowBoundsKeeper (juce::Component& w)
    : window (&w),
      laidOut (w.getBounds())
{
    w.addMouseListener (this, true);
    startTimer (20);
}

WindowBoundsKeeper::~WindowBoundsKeeper()
{
    stopTimer();
    if (window != nullptr)
        window->removeMouseListener (this);
}

void WindowBoundsKeeper::keepCurrentBounds()
{
    if (window != nullptr)
        laidOut = window->getBounds();
}

void WindowBoundsKeeper::mouseDrag (const juce::MouseEvent&)
{
    // Where the user drags the window, it stays.
    stopTimer();
}

void WindowBoundsKeeper::timerCallback()
{
    if (window == nullptr)
    {
        stopTimer();
        return;
    }
    if (window->isOnDesktop() && window->isVisible() && window->getBounds() != laidOut)
        window->setBounds (laidOut);
}
