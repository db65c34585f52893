#pragma once

#include "platform/subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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

    // Calls `changed` with the new connection (null while there is none) whenever the session
    // bus goes away or comes back at its address (looked for every retry, as below).
    Subscription followSession(std::function<void(GDBusConnection*)> changed);

    // Calls `changed` with the new connection (null while there is none) whenever the
    // accessibility bus goes away or comes back: a desktop's session manager starts it anew
    // after a crash. Once it is gone it is looked for again every `retry`, without starting it.
    Subscription followAccessibility(std::function<void(GDBusConnection*)> changed);
    static constexpr int accessibilityRetryMs = 1000;

    // Calls `appeared` with the unique name of `name`'s owner whenever it gets one, and
    // `vanished` whenever it has none; one of them soon after the call, for the state then.
    // Inactive without the connection.
    Subscription watchName(GDBusConnection* connection, const std::string& name,
                           std::function<void(const std::string& owner)> appeared,
                           std::function<void()> vanished);

private:
    using Followers = std::map<std::uint64_t, std::function<void(GDBusConnection*)>>;
    Subscription follow(Followers& followers, std::function<void(GDBusConnection*)> changed);
    unsigned long whenClosed(GDBusConnection* connection, void (DesktopBus::*closed)());
    void sessionClosed();
    void sessionFound(GDBusConnection* connection);
    void watchLauncher();
    void accessibilityClosed();
    void lookForAccessibility();
    void accessibilityFound(GDBusConnection* connection);

    bool sessionTried_ = false;
    unsigned long closedHandler_ = 0;
    unsigned long sessionClosedHandler_ = 0;
    unsigned retryTimer_ = 0;
    unsigned sessionRetryTimer_ = 0;
    bool looking_ = false;
    Followers followers_;
    Followers sessionFollowers_;
    std::uint64_t nextFollower_ = 1;
    Subscription launcherWatch_;
    // Answers still on their way hold it weakly.
    std::shared_ptr<DesktopBus*> self_ = std::make_shared<DesktopBus*>(this);
    bool accessibilityTried_ = false;
    GDBusConnection* session_ = nullptr;
    GDBusConnection* accessibility_ = nullptr;
};

} // namespace Platform
