#pragma once

#include "platform/desktop.h"
#include "platform/desktop_backend.h"
#include "platform/desktop_texts.h"

#include <memory>

namespace Platform {

// The native Wayland desktop. It does not open yet: in a Wayland session it says, once, what
// the compositor lacks (or that only the opening is missing), while the X11 backend serves
// XWayland's windows.
class WaylandPlatform final {
public:
    // Never ready; in a Wayland session (XDG_SESSION_TYPE or WAYLAND_DISPLAY) `lacking` says
    // what the compositor's globals lack, or "not supported yet" when none answers; nothing
    // otherwise. The input method is not created here: this is asked every second.
    static DesktopBackend::Readiness readiness();
    // Null: not yet.
    static std::unique_ptr<Desktop> open();
    // With what the compositor offers, the input method's seat asked too.
    static DesktopTexts texts();
};

} // namespace Platform
