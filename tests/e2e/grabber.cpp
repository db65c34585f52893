// A client that takes the keyboard the way a screen locker or a password prompt does: an
// override-redirect window and XGrabKeyboard. Prints "grabbed", releases the grab when a
// line arrives on stdin, prints "released" and waits for end of input.
#include <X11/Xlib.h>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    int status = GrabNotViewable;
    for (int attempt = 0; attempt < 50 && status != GrabSuccess; ++attempt) {
        status = XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (status != GrabSuccess) usleep(20000);
    }
    if (status != GrabSuccess) return 2;
    XSync(display, False);
    std::cout << "grabbed" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    XUngrabKeyboard(display, CurrentTime);
    XUnmapWindow(display, window);
    XSync(display, False);
    std::cout << "released" << std::endl;
    std::getline(std::cin, line);
    XCloseDisplay(display);
    return 0;
}
