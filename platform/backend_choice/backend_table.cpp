/*
 * Lists the backends whose build macros are defined, X11 before Wayland; with neither defined the
 * table is empty.
 */
#include "platform/backend_choice/backend_table.h"

#ifdef VANTREL_WITH_X11
#include "platform/x11/x11_backend.h"
#endif
#ifdef VANTREL_WITH_WAYLAND
#include "platform/wayland/wayland_backend.h"
#endif

namespace Platform {

std::vector<DesktopBackend> builtInBackends() {
    return {
#ifdef VANTREL_WITH_X11
        x11Backend(),
#endif
#ifdef VANTREL_WITH_WAYLAND
        waylandBackend(),
#endif
    };
}

} // namespace Platform
