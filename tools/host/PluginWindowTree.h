#pragma once

/**
    The window tree around a plug-in's window inside the host's, as the window host's forwarders
    and toolkit models look at it over connections of their own. The framework marks each window
    of its own as a drop target (XdndAware): below the host's top-level window (whose own child
    windows take none), the first such window is the plug-in's. Displays and windows are Xlib's,
    passed as void* and unsigned long to keep Xlib out of headers; a window that is gone gives 0
    or false.
*/
namespace PluginWindowTree
{
/** The window's parent; 0 at the root or for a window that is gone. */
unsigned long parentOf (void* display, unsigned long window);

/** True when the window is marked as a drop target. */
bool takesDrops (void* display, unsigned long window);

/** The first window below the top-level one, nearest to it, that takes drops; 0 for none. */
unsigned long findPluginWindow (void* display, unsigned long topLevel);

/** True when the window is the ancestor or lies inside it. */
bool isInside (void* display, unsigned long window, unsigned long ancestor);
} // namespace PluginWindowTree
