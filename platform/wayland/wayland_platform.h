#pragma once

#include "platform/desktop.h"
#include "platform/desktop_backend.h"
#include "platform/desktop_texts.h"

#include <memory>

namespace Platform {

// The native Wayland desktop (wlroots compositors), which serves XWayland's windows too. In a
// Wayland session where it cannot open it says, once, what the compositor lacks, while the
// X11 backend serves XWayland's windows.
class WaylandPlatform final {
public:
    // Ready in a Wayland session (XDG_SESSION_TYPE or WAYLAND_DISPLAY) whose compositor offers
    // every global the desktop binds; otherwise `lacking` says which are missing, or that no
    // compositor answers (in a build without the desktop: "not supported yet"); nothing
    // outside a Wayland session. The input method is not created here: this is asked every
    // second, and another one holding the seat is no reason to refuse.
    static DesktopBackend::Readiness readiness();
    // Null when the compositor lacks what the services need after all. `seatTaken` hears,
    // once, that another input method holds the seat.
    static std::unique_ptr<Desktop> open(const DesktopBackend::Note& seatTaken);
    // With what the compositor offers, the input method's seat asked too.
    static DesktopTexts texts();
};

} // namespace Platform
