#include "platform/x11/x11_permissions.h"

#include <X11/Xlib.h>

namespace Platform {

bool x11DisplayHasExtension(const char* extension) {
    // A short-lived connection of its own: a probe must not share a connection whose
    // loss would end the process through Xlib's fatal I/O error handler.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int opcode = 0, event = 0, error = 0;
    const bool present = XQueryExtension(display, extension, &opcode, &event, &error) != 0;
    XCloseDisplay(display);
    return present;
}

bool X11Permissions::accessibilityGranted(bool) {
    if (!hasXTest_) hasXTest_ = x11DisplayHasExtension("XTEST");
    return hasXTest_;
}

bool X11Permissions::inputMonitoringGranted() {
    if (!hasRecord_) hasRecord_ = x11DisplayHasExtension("RECORD");
    return hasRecord_;
}

bool X11Permissions::requestInputMonitoring() {
    return inputMonitoringGranted();
}

} // namespace Platform
