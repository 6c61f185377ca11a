/*
 * Counts the checks in a row in which the window's bounds on the display match the peer's bounds
 * scaled to physical pixels and equal the previous check's bounds; any other check restarts the
 * count.
 */
#include "WindowRestWatch.h"

bool WindowRestWatch::check (DisplayWindowReader& reader, juce::ComponentPeer& peer, int checksInARow)
{
    const auto onDisplay =
        reader.getScreenBounds (static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle())));
    const auto expected = (peer.getBounds().toDouble() * peer.getPlatformScaleFactor()).toNearestInt();
    const auto resting = onDisplay && *onDisplay == expected && onDisplay == last;
    restingChecks = resting ? restingChecks + 1 : 0;
    last = onDisplay;
    return restingChecks >= checksInARow;
}

void WindowRestWatch::reset()
{
    last.reset();
    restingChecks = 0;
}
