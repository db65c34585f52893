#include "platform/desktop_bus/desktop_bus.h"

#include <cstdlib>
#include <gio/gio.h>
#include <memory>
#include <utility>

namespace Platform {

namespace {

// A bus that answers nothing must not hold up start-up for GIO's default 25 s.
constexpr int kAddressTimeoutMs = 2000;

GDBusConnection* connectTo(const char* address) {
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error) g_error_free(error);
    if (connection) g_dbus_connection_set_exit_on_close(connection, FALSE);
    return connection;
}

struct NameWatch {
    std::function<void(const std::string&)> appeared;
    std::function<void()> vanished;
};

} // namespace

DesktopBus::~DesktopBus() {
    if (accessibility_) g_object_unref(accessibility_);
    if (session_) g_object_unref(session_);
}

GDBusConnection* DesktopBus::session() {
    if (!std::exchange(sessionTried_, true)) {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address && *address) session_ = connectTo(address);
    }
    return session_;
}

GDBusConnection* DesktopBus::accessibility() {
    if (std::exchange(accessibilityTried_, true)) return accessibility_;
    GDBusConnection* bus = session();
    if (!bus) return nullptr;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kAddressTimeoutMs, nullptr, &error);
    if (error) g_error_free(error);
    if (!reply) return nullptr;
    const char* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    if (address && *address) accessibility_ = connectTo(address);
    g_variant_unref(reply);
    return accessibility_;
}

Subscription DesktopBus::watchName(GDBusConnection* connection, const std::string& name,
                                   std::function<void(const std::string&)> appeared,
                                   std::function<void()> vanished) {
    if (!connection) return {};
    auto* watch = new NameWatch{std::move(appeared), std::move(vanished)};
    guint id = g_bus_watch_name_on_connection(
        connection, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
            auto* w = static_cast<NameWatch*>(data);
            if (w->appeared) w->appeared(owner);
        },
        [](GDBusConnection*, const gchar*, gpointer data) {
            auto* w = static_cast<NameWatch*>(data);
            if (w->vanished) w->vanished();
        },
        watch, [](gpointer data) { delete static_cast<NameWatch*>(data); });
    return Subscription([id] { g_bus_unwatch_name(id); });
}

} // namespace Platform
