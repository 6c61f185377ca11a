// Xlib first: the framework's declarations of its X11 functions come with it.
#include <X11/Xlib.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/ClickFocusKeeper.h"
#include "ui/KeyboardFocusHolder.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
// A host that moves the focus back more often than this within a second keeps it: no fight.
constexpr int maxTakesPerSecond = 8;

juce::X11Symbols& holderX()
{
    return *juce::X11Symbols::getInstance();
}

Display* holderDisplay (void* d)
{
    return static_cast<Display*> (d);
}

/** Routes the X errors of our connection to nowhere while it lives, and waits for the replies of
    everything sent meanwhile before it goes. The windows we look at belong to other clients and
    may go at any moment; an error about one must not reach the process's handler, which in some
    hosts ends the process. Errors of other connections go on to that handler. */
class HolderErrorTrap
{
public:
    explicit HolderErrorTrap (Display* d)
    {
        trapped() = d;
        previous() = holderX().xSetErrorHandler (&HolderErrorTrap::handle);
    }

    ~HolderErrorTrap()
    {
        holderX().xSync (trapped(), False);
        holderX().xSetErrorHandler (previous());
        trapped() = nullptr;
    }

private:
    static Display*& trapped()
    {
        static Display* display = nullptr;
        return display;
    }

    static XErrorHandler& previous()
    {
        static XErrorHandler handler = nullptr;
        return handler;
    }

    static int handle (Display* d, XErrorEvent* error)
    {
        if (d == trapped())
            return 0;
        return previous() != nullptr ? previous() (d, error) : 0;
    }

    JUCE_DECLARE_NON_COPYABLE (HolderErrorTrap)
};

/** The window's parent; 0 at the root or for a window that is gone. */
Window holderParentOf (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (holderX().xQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        holderX().xFree (children);
    return parent == root ? 0 : parent;
}

bool holderIsClientWindow (Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto status = holderX().xGetWindowProperty (display, window, holderX().xInternAtom (display, "WM_STATE", False), 0, 1,
                                                      False, AnyPropertyType, &type, &format, &count, &remaining, &data);
    if (data != nullptr)
        holderX().xFree (data);
    return status == Success && type != None;
}

/** The window's area in root-window pixels; empty for a window that is gone. */
juce::Rectangle<int> holderAreaOf (Display* display, Window window)
{
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    if (window == 0 || holderX().xGetWindowAttributes (display, window, &attributes) == 0
        || ! holderX().xTranslateCoordinates (display, window, holderX().xDefaultRootWindow (display), 0, 0, &x, &y, &child))
        return {};
    return { x, y, attributes.width, attributes.height };
}
} // namespace
#endif

KeyboardFocusHolder::KeyboardFocusHolder (juce::Component& e, ClickFocusKeeper& k)
    : juce::ComponentMovementWatcher (&e),
      editor (e),
      keeper (k)
{
    attach();
}

KeyboardFocusHolder::~KeyboardFocusHolder()
{
#if JUCE_LINUX || JUCE_BSD
    detach();
    if (display != nullptr)
    {
        auto* d = holderDisplay (display);
        juce::LinuxEventLoop::unregisterFdCallback (holderX().xConnectionNumber (d));
        holderX().xCloseDisplay (d);
    }
#endif
}

void KeyboardFocusHolder::attach()
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = editor.getPeer();
    const auto handle = peer != nullptr && editor.isShowing()
                            ? (unsigned long)reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())
                            : 0;
    if (handle == window)
        return;
    detach();
    if (handle == 0 || juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return;

    if (display == nullptr)
    {
        display = holderX().xOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        juce::LinuxEventLoop::registerFdCallback (holderX().xConnectionNumber (holderDisplay (display)),
                                                  [this] (int) { readEvents(); });
    }

    auto* d = holderDisplay (display);
    {
        HolderErrorTrap trap (d);
        window = handle;
        holderX().xSelectInput (d, (Window)window, FocusChangeMask | StructureNotifyMask);
        watchAncestors();
        last = whereIsTheFocus();
        fieldClaimsTheKeys = false;
    }
    readEvents();
#endif
}

void KeyboardFocusHolder::detach()
{
#if JUCE_LINUX || JUCE_BSD
    if (display == nullptr || window == 0)
        return;
    auto* d = holderDisplay (display);
    {
        HolderErrorTrap trap (d);
        holderX().xSelectInput (d, (Window)window, NoEventMask);
        for (auto w : watched)
            holderX().xSelectInput (d, (Window)w, NoEventMask);
    }
    watched.clear();
    window = outer = 0;
    last = Place::elsewhere;
#endif
}

void KeyboardFocusHolder::readEvents()
{
#if JUCE_LINUX || JUCE_BSD
    auto* d = holderDisplay (display);
    if (d == nullptr)
        return;
    // Calls that wait for a reply read the events before it into the queue; the loop handles
    // those too, since nothing else would read them before the next event arrives.
    do
    {
        HolderErrorTrap trap (d);
        bool moved = false, treeChanged = false, cameToUs = false;
        while (holderX().xPending (d) > 0)
        {
            XEvent event;
            holderX().xNextEvent (d, &event);
            moved = moved || event.type == FocusIn || event.type == FocusOut;
            // Our window had the focus for a moment, however soon the host took it.
            cameToUs = cameToUs
                       || (event.type == FocusIn && event.xfocus.window == (Window)window
                           && event.xfocus.detail <= NotifyNonlinearVirtual);
            treeChanged = treeChanged || event.type == ReparentNotify || event.type == DestroyNotify;
        }
        if (window != 0 && treeChanged)
            watchAncestors();
        if (window != 0 && cameToUs)
            last = Place::editor;
        if (window != 0 && (moved || treeChanged))
            focusMoved();
    } while (holderX().xEventsQueued (d, QueuedAlready) > 0);
#endif
}

void KeyboardFocusHolder::watchAncestors()
{
#if JUCE_LINUX || JUCE_BSD
    // Every window around ours: the focus coming into and leaving the host's window shows on them,
    // and their moves into other windows (the window manager's frame) change which they are.
    auto* d = holderDisplay (display);
    juce::Array<unsigned long> ancestors;
    for (auto w = holderParentOf (d, (Window)window); w != 0; w = holderParentOf (d, w))
        ancestors.add (w);
    for (auto w : watched)
        if (! ancestors.contains (w))
            holderX().xSelectInput (d, (Window)w, NoEventMask);
    for (auto w : ancestors)
        if (! watched.contains (w))
            holderX().xSelectInput (d, (Window)w, FocusChangeMask | StructureNotifyMask);
    watched = ancestors;
    outer = ancestors.isEmpty() ? window : ancestors.getLast();
#endif
}

unsigned long KeyboardFocusHolder::findHostsClientWindow()
{
#if JUCE_LINUX || JUCE_BSD
    // The outermost window around ours that the window manager marks as a client's (WM_STATE):
    // the host's top-level window, inside the manager's frame. It is looked up each time, since
    // the manager marks the window only after it has put it into its frame: a look in between
    // would take the frame, title bar included, for the host's.
    auto* d = holderDisplay (display);
    for (int i = watched.size(); --i >= 0;)
        if (holderIsClientWindow (d, (Window)watched[i]))
            return watched[i];
#endif
    return outer;
}

KeyboardFocusHolder::Place KeyboardFocusHolder::whereIsTheFocus()
{
#if JUCE_LINUX || JUCE_BSD
    auto* d = holderDisplay (display);
    Window focus = None;
    int revertTo = 0;
    holderX().xGetInputFocus (d, &focus, &revertTo);
    if (focus == None || focus == PointerRoot)
        return Place::elsewhere;
    for (auto w = focus; w != 0; w = holderParentOf (d, w))
    {
        if (w == (Window)window)
            return Place::editor;
        if (w == (Window)outer)
            return Place::host;
    }
#endif
    return Place::elsewhere;
}

void KeyboardFocusHolder::focusMoved()
{
    const auto previous = last;
    last = whereIsTheFocus();

    // The focus left our window: a text field that had the keys then keeps its claim on them
    // until our window has the focus again or the user turns to the host's own controls.
    if (previous == Place::editor && last != Place::editor)
        fieldClaimsTheKeys = textFieldHasTheKeys();
    if (last != Place::host || ! fieldClaimsTheKeys)
        return;

    // The focus lies on a window of the host's: its answer to a click into our window or to an
    // activation, which can come in more than one move (a GTK host's window manager focuses the
    // host's top-level window, and a moment later the host moves the focus on to a focus window of
    // its own). Every move within the host's window is looked at, so that one at a bad moment does
    // not lose the field its keys.
    if (pointerIsOnHostControls())
        fieldClaimsTheKeys = false;
    else if (textFieldHasTheKeys())
        takeTheFocus();
}

bool KeyboardFocusHolder::textFieldHasTheKeys() const
{
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return false;
    auto& top = peer->getComponent();
    const auto inWindow = [&top] (juce::Component* c) { return c != nullptr && (c == &top || top.isParentOf (c)); };

    juce::Component* field = keeper.getClickedComponent();
    if (! inWindow (field))
        field = juce::Component::getCurrentlyFocusedComponent();
    if (! inWindow (field))
        field = peer->getLastFocusedSubcomponent();

    auto* input = dynamic_cast<juce::TextInputTarget*> (field);
    return input != nullptr && input->isTextInputActive() && field->isShowing() && field->isEnabled()
           && field->getWantsKeyboardFocus() && ! field->isCurrentlyBlockedByAnotherModalComponent();
}

bool KeyboardFocusHolder::pointerIsOnHostControls()
{
#if JUCE_LINUX || JUCE_BSD
    auto* d = holderDisplay (display);
    Window root = 0, child = 0;
    int x = 0, y = 0, winX = 0, winY = 0;
    unsigned int buttons = 0;
    if (! holderX().xQueryPointer (d, holderX().xDefaultRootWindow (d), &root, &child, &x, &y, &winX, &winY, &buttons))
        return false;
    // The host's own part of its window: inside it, outside ours. The window manager's frame
    // (the title bar) is not the host's.
    const juce::Point<int> pointer (x, y);
    return holderAreaOf (d, (Window)findHostsClientWindow()).contains (pointer)
           && ! holderAreaOf (d, (Window)window).contains (pointer);
#else
    return false;
#endif
}

void KeyboardFocusHolder::takeTheFocus()
{
#if JUCE_LINUX || JUCE_BSD
    const auto now = juce::Time::getMillisecondCounterHiRes();
    while (! recentTakes.empty() && now - recentTakes.front() > 1000.0)
        recentTakes.pop_front();
    if ((int)recentTakes.size() >= maxTakesPerSecond)
    {
        // The host insists: it keeps the keys until the focus leaves our window again.
        fieldClaimsTheKeys = false;
        return;
    }

    auto* d = holderDisplay (display);
    XWindowAttributes attributes{};
    if (holderX().xGetWindowAttributes (d, (Window)window, &attributes) == 0 || attributes.map_state != IsViewable)
        return;
    holderX().xSetInputFocus (d, (Window)window, RevertToParent, CurrentTime);
    // Done before the framework asks where the focus is, on its own connection.
    holderX().xSync (d, False);
    recentTakes.push_back (now);
    if (auto* peer = editor.getPeer())
        keeper.windowTookTheFocus (*peer);
#endif
}
