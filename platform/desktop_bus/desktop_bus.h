#pragma once

#include "platform/subscription.h"

#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace Platform {

// The session bus and the accessibility bus, shared by the D-Bus services that every Linux
// desktop has whatever draws it (accessibility, input methods, the tray). Each connection is
// made on first use, dispatched by GLib's default context, and kept while this object lives.
// Main thread only.
class DesktopBus {
public:
    DesktopBus() = default;
    ~DesktopBus();
    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;

    // Null when there is no session bus to reach. Never starts one: without an address in the
    // environment GIO would launch a bus of its own for this process, whose services no other
    // program could see.
    GDBusConnection* session();

    // The accessibility bus, whose address the session bus's org.a11y.Bus tells (starting the
    // bus launcher if the desktop has one). Null when there is none.
    GDBusConnection* accessibility();

    // Calls `appeared` with the unique name of `name`'s owner whenever it gets one, and
    // `vanished` whenever it has none; one of them soon after the call, for the state then.
    // Inactive without the connection.
    Subscription watchName(GDBusConnection* connection, const std::string& name,
                           std::function<void(const std::string& owner)> appeared,
                           std::function<void()> vanished);

private:
    bool sessionTried_ = false;
    bool accessibilityTried_ = false;
    GDBusConnection* session_ = nullptr;
    GDBusConnection* accessibility_ = nullptr;
};

} // namespace Platform
