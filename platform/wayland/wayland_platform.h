#pragma once

#include "platform/desktop.h"
#include "platform/desktop_backend.h"
#include "platform/desktop_texts.h"

#include <memory>

namespace Platform {

// The native Wayland desktop. Not built yet: it never opens, and in a Wayland session it
// says so, once, while the X11 backend serves XWayland's windows.
class WaylandPlatform final {
public:
    // Never ready; `lacking` says "not supported yet" when the session is a Wayland one
    // (XDG_SESSION_TYPE or WAYLAND_DISPLAY), nothing otherwise.
    static DesktopBackend::Readiness readiness();
    // Null: not yet.
    static std::unique_ptr<Desktop> open();
    static DesktopTexts texts();
};

} // namespace Platform
