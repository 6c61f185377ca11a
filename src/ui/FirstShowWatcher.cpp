// Xlib first: the framework's declarations of its X11 functions come with it.
#include <X11/Xlib.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/FirstShowWatcher.h"

namespace
{
/** True when the display shows the peer's window: it and every window around it are mapped. */
bool firstShowIsOnDisplay (juce::ComponentPeer& peer)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
    if (display == nullptr || window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    XWindowAttributes attributes{};
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0
           && attributes.map_state == IsViewable;
#else
    juce::ignoreUnused (peer);
    return true;
#endif
}
} // namespace

FirstShowWatcher::FirstShowWatcher (juce::Component& component, std::function<void()> callback)
    : juce::ComponentMovementWatcher (&component),
      watched (component),
      onFirstShown (std::move (callback))
{
}

FirstShowWatcher::~FirstShowWatcher()
{
    stopTimer();
}

void FirstShowWatcher::check()
{
    auto* peer = watched.getPeer();
    if (shown || peer == nullptr || ! watched.isShowing())
    {
        stopTimer();
        return;
    }
    if (! firstShowIsOnDisplay (*peer))
    {
        // The window is not on the display yet (a window manager maps it a moment later, a host
        // shows its own window later): asked again until it is.
        if (! isTimerRunning())
            startTimer (50);
        return;
    }
    stopTimer();
    shown = true;
    if (onFirstShown)
        onFirstShown();
}
