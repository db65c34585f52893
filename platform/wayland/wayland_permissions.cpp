#include "platform/wayland/wayland_permissions.h"

#include "platform/wayland/wayland_key_listener.h"

namespace Platform {

bool WaylandPermissions::accessibilityGranted(bool) {
    return true; // the listener does not open without its virtual keyboard
}

bool WaylandPermissions::inputMonitoringGranted() {
    return listener_.listening();
}

bool WaylandPermissions::requestInputMonitoring() {
    return inputMonitoringGranted();
}

} // namespace Platform
