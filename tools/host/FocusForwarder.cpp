/*
 * Polls the X input focus and, when it rests on the host's own windows under the watched
 * top-level, hands it to the plug-in's window; each new focus is looked into once.
 */
#include "FocusForwarder.h"
#include "PluginWindowTree.h"

#include <X11/Xlib.h>

namespace
{
Display* focusDisplay (void* d)
{
    return static_cast<Display*> (d);
}

bool focusTargetIsViewable (Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}
} // namespace

FocusForwarder::FocusForwarder()
    : display (XOpenDisplay (nullptr))
{
}

FocusForwarder::~FocusForwarder()
{
    if (display != nullptr)
        XCloseDisplay (focusDisplay (display));
}

void FocusForwarder::attach (unsigned long window)
{
    topLevel = window;
    lastFocus = 0;
}

bool FocusForwarder::check()
{
    if (display == nullptr || topLevel == 0)
        return false;
    auto* d = focusDisplay (display);
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus (d, &focus, &revertTo);
    // Only a change of the focus is looked into.
    if (focus == None || focus == PointerRoot || focus == lastFocus)
        return false;

    const auto plugin = PluginWindowTree::findPluginWindow (display, topLevel);
    if (plugin == 0 || ! focusTargetIsViewable (d, plugin))
        return false; // looked into again next time
    // Walking up from the focus: reaching the plug-in's window first means the focus is already
    // there, reaching the top-level first means a host window, and running out of parents means
    // outside.
    for (auto window = focus; window != 0; window = PluginWindowTree::parentOf (display, window))
    {
        if (window == plugin)
            break;
        if (window == topLevel)
        {
            XSetInputFocus (d, plugin, RevertToParent, CurrentTime);
            XFlush (d);
            // Reset, so the host taking the focus back to the same window is looked into again.
            lastFocus = 0;
            return true;
        }
    }
    lastFocus = focus;
    return false;
}
