#pragma once

#include "platform/accessibility.h"
#include "platform/workspace.h"

#include <optional>

typedef struct _XDisplay Display;

namespace Platform {

// What X says about the active window and the application behind it. Windows vanish
// between two requests: every failure reads as absent.
class X11WindowInfo {
public:
    // _NET_ACTIVE_WINDOW, or the input focus without a window manager; absent for none.
    static std::optional<unsigned long> activeWindow(Display* display);
    // The input focus and _NET_ACTIVE_WINDOW as they are now (the focus alone without a
    // window manager). Two requests, a few more only while the two differ.
    static WindowFocus windowFocus(Display* display);
    // Id from _GTK_APPLICATION_ID, else the class of WM_CLASS; pid from _NET_WM_PID,
    // else from the X-Resource client ids (0 when neither tells).
    static std::optional<RunningApplication> application(Display* display, unsigned long window);
    // The pid alone, as `application` finds it: fewer requests. Absent when nothing tells.
    static std::optional<std::int32_t> processID(Display* display, unsigned long window);
};

} // namespace Platform
