#pragma once

#include <string>
#include <string_view>

namespace Platform {

// What the login session says about its display servers.
struct SessionEnvironment {
    std::string sessionType;    // XDG_SESSION_TYPE
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string display;        // DISPLAY

    static SessionEnvironment current();

    // The session type whose backend is tried first: XDG_SESSION_TYPE when it names one we
    // know, else Wayland when its socket is named, else X11 when a display is; empty when
    // the session says nothing. Wayland comes before DISPLAY because XWayland sets DISPLAY
    // inside a Wayland session, where X11 reaches only XWayland's windows.
    std::string_view preferredType() const;
};

} // namespace Platform
