#include "ToolkitFocusModel.h"
#include "PluginWindowTree.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace
{
Display* modelDisplay (void* d)
{
    return static_cast<Display*> (d);
}

/** The host's own bindings for plain keys, as an editor of a DAW binds them. */
const char* boundAction (KeySym key)
{
    switch (key)
    {
        case XK_l:
            return "Loop";
        case XK_a:
            return "Solo";
        case XK_s:
            return "Split";
        case XK_e:
            return "Edit";
        case XK_space:
            return "Play";
        case XK_Home:
            return "GotoStart";
        case XK_End:
            return "GotoEnd";
        case XK_Return:
            return "AddMarker";
        default:
            return nullptr;
    }
}

} // namespace

ToolkitFocusModel::ToolkitFocusModel (Toolkit t, int focusDelayMs, int wmFocusDelayMs, bool insist)
    : toolkit (t),
      delayMs{ focusDelayMs, wmFocusDelayMs },
      insists (insist),
      display (XOpenDisplay (nullptr))
{
    auto* d = modelDisplay (display);
    if (d == nullptr)
        return;

    // Every click, wherever it goes: the raw button presses of the input extension reach any
    // client that asks for them.
    int event = 0, error = 0, major = 2, minor = 0;
    working = XQueryExtension (d, "XInputExtension", &inputExtension, &event, &error) != 0
              && XIQueryVersion (d, &major, &minor) == Success;
    if (working)
    {
        unsigned char bits[XIMaskLen (XI_LASTEVENT)] = {};
        XISetMask (bits, XI_RawButtonPress);
        XIEventMask mask{ XIAllMasterDevices, (int)sizeof (bits), bits };
        XISelectEvents (d, DefaultRootWindow (d), &mask, 1);
        XFlush (d);
    }
    juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (d), [this] (int) { readEvents(); });
}

ToolkitFocusModel::~ToolkitFocusModel()
{
    stopTimer();
    if (display == nullptr)
        return;
    attach (0);
    juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (modelDisplay (display)));
    XCloseDisplay (modelDisplay (display));
}

void ToolkitFocusModel::attach (unsigned long window)
{
    auto* d = modelDisplay (display);
    if (d == nullptr)
        return;
    stopTimer();
    for (auto& dueMs : moveDueMs)
        dueMs = 0.0;
    if (focusWindow != 0)
        XDestroyWindow (d, focusWindow);
    focusWindow = 0;
    topLevel = window;
    if (topLevel != 0)
    {
        XSelectInput (d, topLevel, FocusChangeMask | KeyPressMask);
        if (toolkit == Toolkit::gtk)
        {
            // A GTK top-level's focus window: 1 × 1, out of sight, taking the keys.
            XSetWindowAttributes attributes{};
            attributes.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
            focusWindow =
                XCreateWindow (d, topLevel, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
            XMapWindow (d, focusWindow);
        }
        wasInside = focusIsIn (topLevel);
    }
    XFlush (d);
    readEvents();
}

void ToolkitFocusModel::readEvents()
{
    auto* d = modelDisplay (display);
    // Calls that wait for a reply read the events before it into the queue: all are handled here.
    while (d != nullptr && XPending (d) > 0)
    {
        XEvent event;
        XNextEvent (d, &event);
        handleEvent (&event);
    }
}

void ToolkitFocusModel::handleEvent (void* xevent)
{
    auto* d = modelDisplay (display);
    auto& event = *static_cast<XEvent*> (xevent);
    if (topLevel == 0)
        return;

    if (event.type == GenericEvent && event.xcookie.extension == inputExtension)
    {
        if (XGetEventData (d, &event.xcookie))
        {
            // A click into the host's window (the pointer is over it): GTK answers every one, Qt
            // those on its own controls, which take the focus.
            if (event.xcookie.evtype == XI_RawButtonPress && isPointerIn (topLevel)
                && (toolkit == Toolkit::gtk || ! isPointerIn (findPluginWindow())))
                moveFocusSoon (afterClick);
            XFreeEventData (d, &event.xcookie);
        }
        return;
    }

    if (event.type == FocusIn || event.type == FocusOut)
    {
        const bool inside = focusIsIn (topLevel);
        const bool activated = inside && ! wasInside;
        wasInside = inside;
        // GTK answers the window manager's focus (WM_TAKE_FOCUS), which puts the focus on the
        // top-level window itself or brings it in from outside (also while the manager grabs the
        // keyboard, as its window switcher does): the focus sits there until the host moves it on.
        // Qt answers only the activation.
        const bool wmFocus = event.type == FocusIn && event.xfocus.window == topLevel && event.xfocus.mode == NotifyNormal;
        if (toolkit == Toolkit::gtk && (wmFocus || activated))
            moveFocusSoon (afterWindowManager);
        else if (toolkit == Toolkit::qt && activated)
            moveFocusSoon (afterClick);
        if (insists && focusIsIn (findPluginWindow()))
            moveFocusSoon (afterWindowManager);
        return;
    }

    if (event.type != KeyPress && event.type != KeyRelease)
        return;
    const bool toFocusWindow = event.xkey.window == focusWindow && focusWindow != 0;
    if (! toFocusWindow && event.xkey.window != topLevel)
        return;

    const auto* action =
        (event.xkey.state & (ControlMask | Mod1Mask | Mod4Mask)) == 0 ? boundAction (XLookupKeysym (&event.xkey, 0)) : nullptr;
    if (action != nullptr)
    {
        if (event.type == KeyPress)
            actions.add (action);
        return;
    }

    // GTK's socket sends the keys it does not bind on to the plug-in's window.
    if (toFocusWindow)
    {
        if (const auto plugin = findPluginWindow(); plugin != 0)
        {
            auto key = event.xkey;
            key.window = plugin;
            key.subwindow = None;
            XSendEvent (d, plugin, False, event.type == KeyPress ? KeyPressMask : KeyReleaseMask,
                        reinterpret_cast<XEvent*> (&key));
            XFlush (d);
        }
    }
}

void ToolkitFocusModel::moveFocusSoon (Move move)
{
    moveDueMs[move] = juce::Time::getMillisecondCounterHiRes() + delayMs[move];
    startTimer (1);
}

void ToolkitFocusModel::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    bool due = false, pending = false;
    for (auto& dueMs : moveDueMs)
    {
        if (dueMs > 0.0 && now >= dueMs)
        {
            dueMs = 0.0;
            due = true;
        }
        pending = pending || dueMs > 0.0;
    }
    if (! pending)
        stopTimer();
    if (! due)
        return;

    auto* d = modelDisplay (display);
    XWindowAttributes attributes{};
    // Only a window that has the focus moves it within itself; wherever in it the focus lies (the
    // plug-in's window too), the host moves it to its own.
    if (topLevel == 0 || XGetWindowAttributes (d, topLevel, &attributes) == 0 || attributes.map_state != IsViewable
        || ! focusIsIn (topLevel))
        return;
    XSetInputFocus (d, toolkit == Toolkit::gtk ? focusWindow : topLevel, RevertToParent, CurrentTime);
    XFlush (d);
    readEvents();
}

bool ToolkitFocusModel::isPointerIn (unsigned long window) const
{
    auto* d = modelDisplay (display);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    XWindowAttributes attributes{};
    return window != 0 && XGetWindowAttributes (d, window, &attributes) != 0
           && XQueryPointer (d, window, &root, &child, &rootX, &rootY, &x, &y, &buttons) != 0 && x >= 0 && y >= 0
           && x < attributes.width && y < attributes.height;
}

bool ToolkitFocusModel::focusIsIn (unsigned long window) const
{
    auto* d = modelDisplay (display);
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus (d, &focus, &revertTo);
    return focus != None && focus != PointerRoot && PluginWindowTree::isInside (display, focus, window);
}

unsigned long ToolkitFocusModel::findPluginWindow() const
{
    return PluginWindowTree::findPluginWindow (display, topLevel);
}
