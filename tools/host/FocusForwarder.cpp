#include "FocusForwarder.h"

#include <X11/Xlib.h>

#include <vector>

namespace
{
Display* focusDisplay (void* d)
{
    return static_cast<Display*> (d);
}

bool focusTargetTakesDrops (Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (display, window, XInternAtom (display, "XdndAware", False), 0, 1, False,
                                            AnyPropertyType, &type, &format, &count, &remaining, &data);
    if (data != nullptr)
        XFree (data);
    return status == Success && type != None && count == 1;
}

bool focusTargetIsViewable (Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

/** The window's parent; 0 for the root window or a window that is gone. */
Window focusParentOf (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    return parent == root ? 0 : parent;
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

unsigned long FocusForwarder::findPluginWindow()
{
    // The first window below the host's, nearest to it, that takes drops.
    auto* d = focusDisplay (display);
    std::vector<Window> windows{ (Window)topLevel };
    for (size_t i = 0; i < windows.size(); ++i)
    {
        if (i > 0 && focusTargetTakesDrops (d, windows[i]))
            return windows[i];
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, windows[i], &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            windows.insert (windows.end(), children, children + count);
            XFree (children);
        }
    }
    return 0;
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

    const auto plugin = findPluginWindow();
    if (plugin == 0 || ! focusTargetIsViewable (d, plugin))
        return false; // looked into again next time
    for (auto window = focus; window != 0; window = focusParentOf (d, window))
    {
        if (window == plugin)
            break;
        if (window == topLevel)
        {
            XSetInputFocus (d, plugin, RevertToParent, CurrentTime);
            XFlush (d);
            lastFocus = 0;
            return true;
        }
    }
    lastFocus = focus;
    return false;
}
