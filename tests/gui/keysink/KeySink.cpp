// Another application's window for the window tests, one that takes typing as a terminal does: the
// user switches to it with a click and types there. It is a program of its own, so that its window
// belongs to another X client, as another application's does.
//
// usage: key-sink REPORT
//
// The window (240 x 80, at the bottom right of the screen, clear of windows the window manager
// places at the top left or in the middle) is named "corvalisKeySink". REPORT gets the
// line "window ID" once the window shows, then every character typed into the window as it comes,
// flushed at once. The program ends when its window is closed or it is killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        fputs ("usage: key-sink REPORT\n", stderr);
        return 2;
    }
    FILE* report = fopen (argv[1], "w");
    if (report == nullptr)
    {
        perror (argv[1]);
        return 1;
    }
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        fputs ("key-sink: no X display\n", stderr);
        return 1;
    }

    const int screen = DefaultScreen (display);
    const int width = 240, height = 80;
    const int x = DisplayWidth (display, screen) - width - 40, y = DisplayHeight (display, screen) - height - 40;
    const Window window = XCreateSimpleWindow (display, RootWindow (display, screen), x, y, width, height, 0,
                                               BlackPixel (display, screen), WhitePixel (display, screen));
    XSelectInput (display, window, KeyPressMask | StructureNotifyMask);
    XStoreName (display, window, "Key sink");
    char name[] = "corvalisKeySink", className[] = "CorvalisKeySink";
    XClassHint classHint{ name, className };
    XSetClassHint (display, window, &classHint);
    // It takes the keyboard focus when the window manager gives it, as terminals do.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints (display, window, &hints);
    XSizeHints size{};
    size.flags = USPosition | USSize;
    size.x = x;
    size.y = y;
    size.width = width;
    size.height = height;
    XSetWMNormalHints (display, window, &size);
    Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols (display, window, &deleteWindow, 1);
    XMapWindow (display, window);

    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == MapNotify && event.xmap.window == window)
        {
            fprintf (report, "window %lu\n", (unsigned long)window);
            fflush (report);
        }
        else if (event.type == KeyPress)
        {
            char text[16];
            KeySym key = NoSymbol;
            const int length = XLookupString (&event.xkey, text, (int)sizeof (text), &key, nullptr);
            if (length > 0)
            {
                fwrite (text, 1, (size_t)length, report);
                fflush (report);
            }
        }
        else if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == deleteWindow)
            break;
    }
    XCloseDisplay (display);
    fclose (report);
    return 0;
}
