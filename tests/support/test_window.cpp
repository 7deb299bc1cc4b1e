// A window for testing what watches programs' windows: opens a window with the title given and, when
// asked to close (WM_DELETE_WINDOW), ends with the status given, or with "ignore" keeps running.
// Usage: test_window TITLE [STATUS|ignore]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: test_window TITLE [STATUS|ignore]\n");
        return 2;
    }
    const bool ignoreClose = argc == 3 && std::strcmp(argv[2], "ignore") == 0;
    const int closeStatus = argc == 3 && !ignoreClose ? std::atoi(argv[2]) : 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "test_window: cannot open the display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 160, 120, 0, 0, 0);
    XStoreName(display, window, argv[1]);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XMapWindow(display, window);
    XFlush(display);
    std::printf("test_window: opened \"%s\"\n", argv[1]);
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            std::printf("test_window: asked to close\n");
            std::fflush(stdout);
            if (!ignoreClose) {
                XCloseDisplay(display);
                return closeStatus;
            }
        }
    }
}
