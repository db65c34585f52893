/*
 * Asks the session bus for the switch with one blocking property read and keeps "off" apart from
 * "could not tell".
 */
#include "platform/atspi/accessibility_switch.h"

#include "platform/desktop_bus/desktop_bus.h"

#include <gio/gio.h>

namespace Platform {

std::optional<bool> accessibilitySwitchOn(DesktopBus& bus) {
    GDBusConnection* session = bus.session();
    if (!session) return std::nullopt;
    // Blocks the caller for up to 2000 ms; a timeout and an error reply both come back as null.
    GVariant* reply = g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<bool> on;
    // A value of another type leaves the result absent, not false.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) on = g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return on;
}

} // namespace Platform
