/*
 * Bundles WaylandPlatform's static entry points under the name by which the backend is listed.
 */
#include "platform/wayland/wayland_backend.h"

#include "platform/wayland/wayland_platform.h"

namespace Platform {

DesktopBackend waylandBackend() {
    return {"wayland", WaylandPlatform::readiness, WaylandPlatform::open, WaylandPlatform::texts};
}

} // namespace Platform
