/*
 * Walks the X window tree over a connection the caller opened, passed in as void*. parentOf climbs
 * one level and takesDrops reads the XdndAware property. findPluginWindow searches below a
 * top-level window, nearest levels first, for the first window that takes drops. isInside climbs
 * through parentOf until it meets the ancestor or runs out of parents.
 */
#include "PluginWindowTree.h"

#include <X11/Xlib.h>

#include <vector>

namespace PluginWindowTree
{
unsigned long parentOf (void* d, unsigned long window)
{
    auto* display = static_cast<Display*> (d);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // A zero window or a failed query, such as for a window that is gone, gives 0.
    if (window == 0 || XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    // A parent that is the root counts as none, so upward walks stop below the root.
    return parent == root ? 0 : parent;
}

bool takesDrops (void* d, unsigned long window)
{
    auto* display = static_cast<Display*> (d);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (display, window, XInternAtom (display, "XdndAware", False), 0, 1, False,
                                            AnyPropertyType, &type, &format, &count, &remaining, &data);
    if (data != nullptr)
        XFree (data);
    // A drop target needs the property present (type not None) with one item read.
    return status == Success && type != None && count == 1;
}

unsigned long findPluginWindow (void* d, unsigned long topLevel)
{
    auto* display = static_cast<Display*> (d);
    // The vector is a breadth-first queue: children go on the end, so shallower windows are tested
    // first, and the top level at index 0 is never tested.
    std::vector<Window> windows{ (Window)topLevel };
    for (size_t i = 0; i < windows.size() && topLevel != 0; ++i)
    {
        if (i > 0 && takesDrops (d, windows[i]))
            return windows[i];
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, windows[i], &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            windows.insert (windows.end(), children, children + count);
            XFree (children);
        }
    }
    return 0;
}

bool isInside (void* d, unsigned long window, unsigned long ancestor)
{
    // Stops when parentOf gives 0, at the root or at a window that is gone.
    for (auto w = window; w != 0 && ancestor != 0; w = parentOf (d, w))
        if (w == ancestor)
            return true;
    return false;
}
} // namespace PluginWindowTree
