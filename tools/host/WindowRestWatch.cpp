#include "WindowRestWatch.h"

bool WindowRestWatch::check (DisplayWindowReader& reader, juce::ComponentPeer& peer, double restMs)
{
    const auto id = static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
    const auto onDisplay = reader.isViewable (id) ? reader.getScreenBounds (id) : std::nullopt;
    const auto expected = (peer.getBounds().toDouble() * peer.getPlatformScaleFactor()).toNearestInt();
    // The framework's idea of the window's position can stay off by the window manager's frame;
    // the size must agree.
    const auto resting = onDisplay && onDisplay->getWidth() == expected.getWidth()
                         && onDisplay->getHeight() == expected.getHeight() && onDisplay == last;
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (! resting)
        restingSince = now;
    restingChecks = resting ? restingChecks + 1 : 0;
    last = onDisplay;
    return restingChecks >= 3 && now - restingSince >= restMs;
}

void WindowRestWatch::reset()
{
    last.reset();
    restingChecks = 0;
}
