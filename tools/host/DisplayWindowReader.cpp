/*
 * Reads windows of the default X11 display for a host tool. The display is opened once; most
 * queries give an empty result for a missing display or window 0. Every query runs under a
 * ScopedErrorTrap, so an X error from a window that has gone away becomes an empty result instead
 * of reaching the process-wide handler. Searches walk the window tree breadth-first with
 * XQueryTree. grab copies a window's on-screen pixels into a juce RGB image using the image's
 * channel masks. reportErrorsInsteadOfExiting installs a handler that prints errors and continues,
 * for calls made outside any trap.
 */
#include "DisplayWindowReader.h"
#include "PluginWindowTree.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <vector>

namespace
{
// The display is kept as void* in the class; this casts it back for Xlib calls.
Display* asDisplay (void* d)
{
    return static_cast<Display*> (d);
}

/** Routes the X errors of the calls in its scope to itself, so a window that went away meanwhile
    gives an error code instead of the process-wide handler's reaction. */
class ScopedErrorTrap
{
public:
    explicit ScopedErrorTrap (Display* d)
        : display (d)
    {
        // Syncing first lets errors from earlier requests reach the previous handler before this
        // trap takes over and clears the code.
        XSync (display, False);
        lastError() = 0;
        previous = XSetErrorHandler (&ScopedErrorTrap::handler);
    }

    // Puts back the handler that was in place when this trap was built.
    ~ScopedErrorTrap() { XSetErrorHandler (previous); }

    /** True when one of the calls so far failed. */
    bool failed()
    {
        // XSync waits until the server has handled every request, so their errors reach the
        // handler before the code is read.
        XSync (display, False);
        return lastError() != 0;
    }

private:
    // A function-local static shared by every trap, because an X error handler is a plain function
    // with no user pointer.
    static int& lastError()
    {
        static int code = 0;
        return code;
    }

    static int handler (Display*, XErrorEvent* event)
    {
        // Only the latest error code is kept.
        lastError() = event->error_code;
        return 0;
    }

    Display* display;
    XErrorHandler previous;
};

// Counts trailing zero bits. For example, a mask of 0x00ff00 gives 8; a mask of 0 gives 0.
int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales one channel to 0–255. With a 5-bit red mask 0xF800, a raw value of 31 gives 255 and 16
// gives 16 × 255 / 31 = 131.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const auto value = (pixel & mask) >> shiftOf (mask);
    const auto max = mask >> shiftOf (mask);
    return static_cast<juce::uint8> (value * 255 / max);
}

/** The process-wide handler of reportErrorsInsteadOfExiting. */
int reportError (Display* display, XErrorEvent* event)
{
    // Zero-filled so the text is terminated even if nothing is written.
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error (ignored): %s, request %d.%d, resource 0x%lx\n", text, (int)event->request_code,
                  (int)event->minor_code, (unsigned long)event->resourceid);
    return 0;
}
} // namespace

void DisplayWindowReader::reportErrorsInsteadOfExiting()
{
    // Applies to calls made outside any trap; each trap restores whichever handler was set when it
    // was built.
    XSetErrorHandler (&reportError);
}

// XOpenDisplay with nullptr uses the DISPLAY environment variable and may return null, which the
// methods check.
DisplayWindowReader::DisplayWindowReader()
    : display (XOpenDisplay (nullptr))
{
}

DisplayWindowReader::~DisplayWindowReader()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool DisplayWindowReader::hasWindowManager()
{
    if (display == nullptr)
        return false;
    auto* d = asDisplay (display);
    // With only_if_exists set to True, the atom is not created; None means no client has defined
    // it, so no window manager is assumed.
    const auto check = XInternAtom (d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;

    ScopedErrorTrap trap (d);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads at most one item, a window id, from the root window's property; a match needs exactly
    // one item of type WINDOW.
    const auto status =
        XGetWindowProperty (d, DefaultRootWindow (d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining, &data);
    const auto found = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree (data);
    // failed() syncs, so an error from the property read also counts as no window manager.
    return found && ! trap.failed();
}

DisplayWindowReader::MapState DisplayWindowReader::getMapState (unsigned long window)
{
    if (display == nullptr || window == 0)
        return MapState::gone;
    ScopedErrorTrap trap (asDisplay (display));
    XWindowAttributes attributes{};
    const auto ok = XGetWindowAttributes (asDisplay (display), window, &attributes) != 0;
    if (! ok || trap.failed())
        return MapState::gone;
    // IsUnviewable means the window is mapped but an ancestor is not.
    switch (attributes.map_state)
    {
        case IsViewable:
            return MapState::viewable;
        case IsUnviewable:
            return MapState::unviewable;
        default:
            return MapState::unmapped;
    }
}

std::vector<unsigned long> DisplayWindowReader::getWindowsInside (unsigned long window)
{
    std::vector<unsigned long> windows;
    if (display == nullptr || window == 0)
        return windows;
    auto* d = asDisplay (display);
    ScopedErrorTrap trap (d);
    // pending works as a queue read by index, giving a breadth-first walk. The starting window
    // itself is not added to the result. A window that fails XQueryTree simply adds no children.
    std::vector<::Window> pending{ window };
    for (size_t i = 0; i < pending.size(); ++i)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, pending[i], &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            pending.insert (pending.end(), children, children + count);
            windows.insert (windows.end(), children, children + count);
            XFree (children);
        }
    }
    // Called for its sync, so errors from the walk land in this trap before the old handler
    // returns; the result is not needed.
    trap.failed();
    return windows;
}

unsigned long DisplayWindowReader::findWindowTitled (const juce::String& title)
{
    if (display == nullptr)
        return 0;
    auto* d = asDisplay (display);
    // Checks every descendant of the root in breadth-first order and returns the first match, or 0
    // if none matches.
    for (const auto window : getWindowsInside (DefaultRootWindow (d)))
    {
        // The framework gives the title as UTF-8 or compound text, which are the same bytes for
        // a plain title.
        ScopedErrorTrap trap (d);
        XTextProperty name{};
        // Only 8-bit names are compared, taking nitems bytes as UTF-8.
        const auto found = XGetWMName (d, window, &name) != 0 && name.value != nullptr && name.format == 8
                           && title == juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int)name.nitems);
        // Freed whether or not the title matched.
        if (name.value != nullptr)
            XFree (name.value);
        if (found && ! trap.failed())
            return window;
    }
    return 0;
}

unsigned long DisplayWindowReader::findWindowTakingDropsInside (unsigned long window)
{
    if (display == nullptr || window == 0)
        return 0;
    // A window gone meanwhile is passed over: its look fails, and the trap takes the error.
    ScopedErrorTrap trap (asDisplay (display));
    const auto found = PluginWindowTree::findPluginWindow (display, window);
    // Syncs so any error from the search is absorbed here, and the search's result is kept either
    // way.
    trap.failed();
    return found;
}

std::optional<juce::Rectangle<int>> DisplayWindowReader::getScreenBounds (unsigned long window)
{
    if (display == nullptr || window == 0)
        return std::nullopt;

    auto* d = asDisplay (display);
    ScopedErrorTrap trap (d);
    XWindowAttributes attributes{};
    ::Window child = 0;
    int rootX = 0, rootY = 0;
    // XTranslateCoordinates maps the window's origin to root coordinates, which includes every
    // parent's offset. The size comes from the attributes.
    if (XGetWindowAttributes (d, window, &attributes) == 0
        || XTranslateCoordinates (d, window, attributes.root, 0, 0, &rootX, &rootY, &child) == 0 || trap.failed())
        return std::nullopt;
    return juce::Rectangle<int> (rootX, rootY, attributes.width, attributes.height);
}

void DisplayWindowReader::wake (unsigned long window)
{
    if (display == nullptr || window == 0)
        return;

    auto* d = asDisplay (display);
    ScopedErrorTrap trap (d);
    // False creates the atom if needed. The walk then sets it to 1, as a 32-bit CARDINAL, on the
    // window and every descendant in breadth-first order.
    const auto atom = XInternAtom (d, "_CORVALIS_WAKE", False);
    std::vector<::Window> windows{ window };
    for (size_t i = 0; i < windows.size(); ++i)
    {
        // Xlib takes format-32 property data as an array of long.
        const long value = 1;
        XChangeProperty (d, windows[i], atom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&value),
                         1);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, windows[i], &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            windows.insert (windows.end(), children, children + count);
            XFree (children);
        }
    }
    trap.failed();
}

juce::Image DisplayWindowReader::grab (unsigned long window)
{
    // Bounds are read only when isViewable holds; otherwise an empty image is returned.
    const auto bounds = isViewable (window) ? getScreenBounds (window) : std::nullopt;
    if (! bounds)
        return {};

    // The server gives only what is on the screen: the window's part within the root window.
    auto* d = asDisplay (display);
    const auto windowArea = *bounds;
    // For a 200 × 100 window at (−50, 10) on a 1920-wide screen, the visible part is (0, 10, 150,
    // 100). It is read from window x 50, y 0 and written at columns 50 to 199.
    const auto visible =
        windowArea.getIntersection ({ 0, 0, DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)) });
    if (visible.isEmpty())
        return {};

    ScopedErrorTrap trap (d);
    auto* image = XGetImage (d, window, visible.getX() - windowArea.getX(), visible.getY() - windowArea.getY(),
                             (unsigned int)visible.getWidth(), (unsigned int)visible.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr || trap.failed())
    {
        if (image != nullptr)
            XDestroyImage (image);
        return {};
    }

    // A window's image carries its visual's masks; the usual TrueColor layout when it does not.
    if (image->red_mask == 0 && image->green_mask == 0 && image->blue_mask == 0)
    {
        image->red_mask = 0xff0000;
        image->green_mask = 0x00ff00;
        image->blue_mask = 0x0000ff;
    }

    // Sized to the whole window and cleared, so parts off the screen stay black.
    juce::Image result (juce::Image::RGB, windowArea.getWidth(), windowArea.getHeight(), true);
    {
        const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
        const auto offset = visible.getPosition() - windowArea.getPosition();
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
            {
                // XGetPixel reads one pixel at a time, whatever the image's depth and byte order.
                const auto pixel = XGetPixel (image, x, y);
                pixels.setPixelColour (x + offset.x, y + offset.y,
                                       juce::Colour (channel (pixel, image->red_mask), channel (pixel, image->green_mask),
                                                     channel (pixel, image->blue_mask)));
            }
    }
    // Freed only after every pixel has been copied.
    XDestroyImage (image);
    return result;
}
