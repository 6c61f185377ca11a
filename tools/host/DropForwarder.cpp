/*
 * Relays XDND drags that reach a top-level window on to the deepest drop-taking window inside it,
 * over a display connection of its own. attach() names a hidden proxy window in the top-level's
 * XdndProxy property, so sources send their messages to this connection. handle() tracks the
 * drag's source, its enter message and the current target. It passes messages on to the target
 * with the proxy as sender, and the target's answers back to the source as the top-level's.
 */
#include "DropForwarder.h"
#include "PluginWindowTree.h"

#include <juce_events/juce_events.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
Display* dropDisplay (void* d)
{
    return static_cast<Display*> (d);
}

Atom dropAtom (Display* display, const char* name)
{
    return XInternAtom (display, name, False);
}

/** The XDND version the forwarder speaks: the framework's (3); newer sources and targets speak it too. */
constexpr long dropForwardedVersion = 3;

} // namespace

struct DropForwarder::Message
{
    unsigned long type = 0;
    long data[5] = {};
};

DropForwarder::DropForwarder()
    : display (XOpenDisplay (nullptr))
{
    if (display == nullptr)
        return;

    auto* d = dropDisplay (display);
    XSetWindowAttributes attributes{};
    // Override-redirect, and never being mapped, keep this 1x1 input-only window out of the window
    // manager's hands and out of sight.
    attributes.override_redirect = True;
    proxy = XCreateWindow (d, DefaultRootWindow (d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWOverrideRedirect,
                           &attributes);
    // XdndProxy on the proxy naming itself is what an XDND source checks before it follows the
    // top-level's XdndProxy here.
    const long version = dropForwardedVersion;
    XChangeProperty (d, proxy, dropAtom (d, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&version), 1);
    XChangeProperty (d, proxy, dropAtom (d, "XdndProxy"), XA_WINDOW, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&proxy), 1);
    XFlush (d);

    juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (d), [this] (int) { dispatchPending(); });
}

DropForwarder::~DropForwarder()
{
    if (display == nullptr)
        return;
    auto* d = dropDisplay (display);
    // The callback goes first, so nothing reads the connection after it closes; attach(0) takes
    // XdndProxy off the host's window before the proxy it names is destroyed.
    juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (d));
    attach (0);
    XDestroyWindow (d, proxy);
    XCloseDisplay (d);
}

// Attaching the same window again keeps any drag in progress; otherwise the drag ends and the
// XdndProxy property moves from the old top-level to the new one.
void DropForwarder::attach (unsigned long window)
{
    if (display == nullptr || window == topLevel)
        return;
    auto* d = dropDisplay (display);
    leaveTarget();
    source = 0;
    if (topLevel != 0)
        XDeleteProperty (d, topLevel, dropAtom (d, "XdndProxy"));
    topLevel = window;
    if (topLevel != 0)
        XChangeProperty (d, topLevel, dropAtom (d, "XdndProxy"), XA_WINDOW, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&proxy), 1);
    XFlush (d);
}

void DropForwarder::dispatchPending()
{
    if (display == nullptr)
        return;
    auto* d = dropDisplay (display);
    while (XPending (d) > 0)
    {
        XEvent event;
        XNextEvent (d, &event);
        // Sent to the proxy; a source names the window it proxies for (the host's) in the event.
        if (event.type != ClientMessage || event.xclient.format != 32
            || (event.xclient.window != proxy && event.xclient.window != topLevel))
            continue;
        Message message;
        message.type = event.xclient.message_type;
        for (int i = 0; i < 5; ++i)
            message.data[i] = event.xclient.data.l[i];
        handle (message);
    }
}

void DropForwarder::handle (const Message& message)
{
    auto* d = dropDisplay (display);
    // The copy passed on names the proxy as sender, so the target takes the proxy for the source
    // and sends its answers to it.
    const auto sender = static_cast<unsigned long> (message.data[0]);
    auto toSend = message;
    toSend.data[0] = static_cast<long> (proxy);

    if (message.type == dropAtom (d, "XdndEnter"))
    {
        leaveTarget();
        source = sender;
        enterFlags = message.data[1];
        for (int i = 0; i < 3; ++i)
            enterTypes[i] = message.data[i + 2];

        // More than three types: the target reads them from the sender, which it takes us for.
        if ((enterFlags & 1) != 0)
        {
            const auto typeList = dropAtom (d, "XdndTypeList");
            Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            // The list is copied onto the proxy only when the source's list is of 32-bit atoms, at
            // most 0x8000 of them.
            if (XGetWindowProperty (d, source, typeList, 0, 0x8000, False, XA_ATOM, &type, &format, &count, &remaining, &data)
                    == Success
                && type == XA_ATOM && format == 32)
                XChangeProperty (d, proxy, typeList, XA_ATOM, 32, PropModeReplace, data, static_cast<int> (count));
            if (data != nullptr)
                XFree (data);
        }
        // The window to drop on is the one under the first position.
        return;
    }

    if (message.type == dropAtom (d, "XdndPosition"))
    {
        if (sender != source)
            return;
        // x is in the high 16 bits and y in the low: x 300, y 200 arrive as 0x012C00C8.
        const auto rootX = static_cast<int> ((message.data[2] >> 16) & 0xffff);
        const auto rootY = static_cast<int> (message.data[2] & 0xffff);
        const auto under = findTargetAt (rootX, rootY);
        // When the pointer moves onto another drop-taking window, the old target gets a leave and
        // the new one an enter before this position.
        if (under != target)
        {
            leaveTarget();
            if (under != 0)
                enterTarget (under);
        }
        // With no target under the pointer, a status with flags 0 refuses the drop.
        if (target != 0)
            send (target, toSend);
        else
            answerSource ("XdndStatus", 0);
        return;
    }

    if (message.type == dropAtom (d, "XdndLeave"))
    {
        if (sender == source)
        {
            leaveTarget();
            source = 0;
        }
        return;
    }

    if (message.type == dropAtom (d, "XdndDrop"))
    {
        if (sender != source)
            return;
        // With a target, the drag stays open until its finished comes back; without one, the
        // source gets a finished with flags 0 at once.
        if (target != 0)
        {
            send (target, toSend);
            return;
        }
        answerSource ("XdndFinished", 0);
        source = 0;
        return;
    }

    // The target's answers go back to the source as the host's window's.
    if (sender != target || target == 0 || source == 0)
        return;
    // Only the current target's answers during a drag get here; a finished from it ends the drag
    // on both sides, with no leave sent.
    auto answer = message;
    answer.data[0] = static_cast<long> (topLevel);
    if (message.type == dropAtom (d, "XdndStatus"))
        send (source, answer);
    else if (message.type == dropAtom (d, "XdndFinished"))
    {
        send (source, answer);
        target = source = 0;
    }
}

void DropForwarder::enterTarget (unsigned long window)
{
    target = window;
    Message enter;
    enter.type = dropAtom (dropDisplay (display), "XdndEnter");
    enter.data[0] = static_cast<long> (proxy);
    // The version in the top byte is capped at the forwarder's and the lower 24 flag bits are
    // kept: flags 0x05000001 (version 5, more than three types) go out as 0x03000001.
    enter.data[1] = (enterFlags & 0x00ffffff) | (juce::jmin (dropForwardedVersion, (enterFlags >> 24) & 0xff) << 24);
    for (int i = 0; i < 3; ++i)
        enter.data[i + 2] = enterTypes[i];
    send (target, enter);
}

void DropForwarder::leaveTarget()
{
    if (target == 0)
        return;
    Message leave;
    leave.type = dropAtom (dropDisplay (display), "XdndLeave");
    leave.data[0] = static_cast<long> (proxy);
    send (target, leave);
    target = 0;
}

unsigned long DropForwarder::findTargetAt (int rootX, int rootY)
{
    // The deepest window under the point, inside the host's window, that takes drops.
    auto* d = dropDisplay (display);
    if (topLevel == 0)
        return 0;
    unsigned long found = 0;
    Window window = topLevel, child = None;
    int x = 0, y = 0;
    // Each step enters the child that holds the root point, down to the deepest window; found
    // keeps the last one that takes drops, so a nested one wins. A failed translation, or no
    // window taking drops, leaves 0.
    while (XTranslateCoordinates (d, DefaultRootWindow (d), window, rootX, rootY, &x, &y, &child) != 0 && child != None)
    {
        window = child;
        if (PluginWindowTree::takesDrops (display, window))
            found = window;
    }
    return found;
}

void DropForwarder::send (unsigned long window, const Message& message)
{
    auto* d = dropDisplay (display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = d;
    event.xclient.window = window;
    event.xclient.message_type = message.type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = message.data[i];
    // With an empty event mask, the X server delivers the event to the client that created window.
    XSendEvent (d, window, False, NoEventMask, &event);
    XFlush (d);
}

void DropForwarder::answerSource (const char* type, long flags)
{
    Message answer;
    answer.type = dropAtom (dropDisplay (display), type);
    answer.data[0] = static_cast<long> (topLevel);
    answer.data[1] = flags;
    send (source, answer);
}
