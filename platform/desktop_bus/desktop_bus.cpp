/*
 * Keeps one connection to the session bus and one to the accessibility bus, and tells followers
 * when either goes away or returns. The first attempt is synchronous and made on demand. When a
 * connection closes, its followers hear null and a one-second timer looks for the bus until a new
 * connection is found and announced. The session bus is asked for the accessibility bus's address,
 * so the second depends on the first. Timers and pending replies hold the object weakly through
 * self_, so one that runs late finds null instead of a destroyed bus.
 */
#include "platform/desktop_bus/desktop_bus.h"

#include <cstdlib>
#include <gio/gio.h>
#include <memory>
#include <utility>

namespace Platform {

namespace {

// A bus that answers nothing must not hold up start-up for GIO's default 25 s.
constexpr int kAddressTimeoutMs = 2000;

// Blocks until the connection is made or refused; null on failure. The caller owns the returned
// reference.
GDBusConnection* connectTo(const char* address) {
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error) g_error_free(error);
    // With exit-on-close GIO would end the process when the bus goes away, but here a lost bus is
    // survived and looked for again.
    if (connection) g_dbus_connection_set_exit_on_close(connection, FALSE);
    return connection;
}

struct NameWatch {
    std::function<void(const std::string&)> appeared;
    std::function<void()> vanished;
};

using WeakBus = std::weak_ptr<DesktopBus*>;

// Null in two cases: the shared pointer is gone, or the destructor is still running and has
// already cleared the pointer inside it.
DesktopBus* lockBus(gpointer data) {
    auto bus = static_cast<WeakBus*>(data)->lock();
    return bus ? *bus : nullptr;
}

void freeWeakBus(gpointer data) {
    delete static_cast<WeakBus*>(data);
}

} // namespace

// Clearing the shared pointer comes first, so that whatever still holds self_ weakly sees the bus
// as gone while the members are taken down.
DesktopBus::~DesktopBus() {
    *self_ = nullptr;
    launcherWatch_.cancel();
    if (retryTimer_) g_source_remove(retryTimer_);
    if (sessionRetryTimer_) g_source_remove(sessionRetryTimer_);
    // Disconnecting before the unref matters when somebody else still holds the connection: it
    // would live on with our handler attached.
    if (accessibility_ && closedHandler_)
        g_signal_handler_disconnect(accessibility_, closedHandler_);
    if (accessibility_) g_object_unref(accessibility_);
    if (session_ && sessionClosedHandler_)
        g_signal_handler_disconnect(session_, sessionClosedHandler_);
    if (session_) g_object_unref(session_);
}

// Connects on the first call only. Later calls return whatever session_ holds by then, including a
// connection the retry timer found or null after a loss.
GDBusConnection* DesktopBus::session() {
    if (!std::exchange(sessionTried_, true)) {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address && *address)
            if (GDBusConnection* connection = connectTo(address)) sessionFound(connection);
    }
    return session_;
}

// Emitted from inside the connection's own dispatch: dropping it waits for an idle turn.
unsigned long DesktopBus::whenClosed(GDBusConnection* connection, void (DesktopBus::*closed)()) {
    struct Closed {
        WeakBus bus;
        void (DesktopBus::*closed)();
    };
    return g_signal_connect_data(
        connection, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) {
            // The idle call gets its own copy of Closed, because disconnecting the handler frees
            // the original and may happen before the idle turn comes.
            g_idle_add_full(
                G_PRIORITY_DEFAULT,
                [](gpointer pending) -> gboolean {
                    auto* c = static_cast<Closed*>(pending);
                    if (auto bus = c->bus.lock(); bus && *bus) ((*bus)->*(c->closed))();
                    return G_SOURCE_REMOVE;
                },
                new Closed(*static_cast<Closed*>(data)),
                [](gpointer pending) { delete static_cast<Closed*>(pending); });
        }),
        new Closed{self_, closed},
        [](gpointer data, GClosure*) { delete static_cast<Closed*>(data); },
        static_cast<GConnectFlags>(0));
}

// Both follower maps draw ids from one counter. The subscription may outlive the bus: cancelling
// it then does nothing, since the map that `list` points to went with the bus.
Subscription DesktopBus::follow(Followers& followers,
                                std::function<void(GDBusConnection*)> changed) {
    const std::uint64_t id = nextFollower_++;
    followers.emplace(id, std::move(changed));
    return Subscription([weak = WeakBus(self_), list = &followers, id] {
        if (auto bus = weak.lock(); bus && *bus) list->erase(id);
    });
}

namespace {

// Works on a copy, so a callback may add or cancel followers, itself included. With followers 1, 2
// and 3, if 1 cancels 2, the count check skips 2 and 3 is still called; one added meanwhile waits
// for the next change.
void tell(const std::map<std::uint64_t, std::function<void(GDBusConnection*)>>& followers,
          GDBusConnection* connection) {
    auto copy = followers;
    for (auto& [id, changed] : copy)
        if (followers.count(id)) changed(connection);
}

} // namespace

// Connects before registering, so the new follower is not called for a connection made right here;
// it hears later changes only.
Subscription DesktopBus::followSession(std::function<void(GDBusConnection*)> changed) {
    session();
    return follow(sessionFollowers_, std::move(changed));
}

// Takes over the caller's reference. The member is set and the retry timer stopped before
// followers are told, so session() already answers with the new connection inside their callbacks.
void DesktopBus::sessionFound(GDBusConnection* connection) {
    session_ = connection;
    sessionClosedHandler_ = whenClosed(connection, &DesktopBus::sessionClosed);
    if (sessionRetryTimer_) g_source_remove(std::exchange(sessionRetryTimer_, 0));
    // The running name watch belongs to the old connection and would never report on this one.
    if (launcherWatch_.isActive()) watchLauncher();
    tell(sessionFollowers_, session_);
}

// session_ is null before followers are told, so one that asks session() in its callback does not
// get the closed connection back.
void DesktopBus::sessionClosed() {
    if (session_) {
        if (sessionClosedHandler_) g_signal_handler_disconnect(session_, sessionClosedHandler_);
        sessionClosedHandler_ = 0;
        // Its users let go of it while it still exists.
        GDBusConnection* closed = std::exchange(session_, nullptr);
        tell(sessionFollowers_, nullptr);
        g_object_unref(closed);
    }
    if (sessionRetryTimer_) return;
    sessionRetryTimer_ = g_timeout_add_full(
        G_PRIORITY_DEFAULT, accessibilityRetryMs,
        [](gpointer weak) -> gboolean {
            DesktopBus* bus = lockBus(weak);
            if (!bus || bus->session_) return G_SOURCE_CONTINUE;
            const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            if (address && *address)
                if (GDBusConnection* connection = connectTo(address)) {
                    // sessionFound removes whatever timer id is still set, which here would be the
                    // source now running.
                    bus->sessionRetryTimer_ = 0; // removed by returning
                    bus->sessionFound(connection);
                    return G_SOURCE_REMOVE;
                }
            return G_SOURCE_CONTINUE;
        },
        new WeakBus(self_), freeWeakBus);
}

// Asks once: a failed first attempt is not repeated here, and later calls return what the retry
// has found since. The wait for the launcher's answer is bounded by kAddressTimeoutMs.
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
    // "&s" borrows the string from the reply, so the reply is released only after the address has
    // been used.
    g_variant_get(reply, "(&s)", &address);
    GDBusConnection* connection = address && *address ? connectTo(address) : nullptr;
    g_variant_unref(reply);
    if (connection) accessibilityFound(connection);
    return accessibility_;
}

Subscription DesktopBus::followAccessibility(std::function<void(GDBusConnection*)> changed) {
    accessibility();
    if (!launcherWatch_.isActive()) watchLauncher();
    // With no connection to drop, accessibilityClosed only arms the retry timer, so a bus missing
    // from the start is looked for like one that was lost.
    if (!accessibility_ && !retryTimer_ && session()) accessibilityClosed();
    return follow(followers_, std::move(changed));
}

// The launcher's name comes back with the bus; the timer covers a bus that comes back under
// a launcher that stayed.
void DesktopBus::watchLauncher() {
    launcherWatch_ = watchName(session_, "org.a11y.Bus",
                               [this](const std::string&) {
                                   if (!accessibility_) lookForAccessibility();
                               },
                               {});
}

// A synchronous request and a pending lookup can both succeed. The first connection is kept and
// the later one released, so followers are told once.
void DesktopBus::accessibilityFound(GDBusConnection* connection) {
    if (accessibility_) {
        g_object_unref(connection);
        return;
    }
    accessibility_ = connection;
    closedHandler_ = whenClosed(connection, &DesktopBus::accessibilityClosed);
    if (retryTimer_) g_source_remove(std::exchange(retryTimer_, 0));
    tell(followers_, accessibility_);
}

// Drops the connection if there is one, then makes sure the timer runs. The timer keeps going
// through failed lookups until accessibilityFound removes it.
void DesktopBus::accessibilityClosed() {
    if (accessibility_) {
        if (closedHandler_) g_signal_handler_disconnect(accessibility_, closedHandler_);
        closedHandler_ = 0;
        GDBusConnection* closed = std::exchange(accessibility_, nullptr);
        tell(followers_, nullptr);
        g_object_unref(closed);
    }
    if (!retryTimer_)
        retryTimer_ = g_timeout_add_full(
            G_PRIORITY_DEFAULT, accessibilityRetryMs,
            [](gpointer weak) -> gboolean {
                if (DesktopBus* bus = lockBus(weak)) bus->lookForAccessibility();
                return G_SOURCE_CONTINUE;
            },
            new WeakBus(self_), freeWeakBus);
}

// Asks without starting the launcher: a bus that is gone comes back when the desktop says.
void DesktopBus::lookForAccessibility() {
    GDBusConnection* bus = session();
    // looking_ is set last, only when a call really goes out. Set on an early return it would stay
    // true, since only the reply clears it, and block every later lookup.
    if (!bus || accessibility_ || std::exchange(looking_, true)) return;
    g_dbus_connection_call(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kAddressTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<WeakBus> weak(static_cast<WeakBus*>(data));
            GVariant* reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            DesktopBus* self = lockBus(weak.get());
            // Cleared before the reply is examined, so that a failed or timed-out lookup lets the
            // next timer tick ask again.
            if (self) self->looking_ = false;
            if (!reply) return;
            const char* address = nullptr;
            g_variant_get(reply, "(&s)", &address);
            GDBusConnection* connection =
                self && address && *address ? connectTo(address) : nullptr;
            g_variant_unref(reply);
            if (connection) self->accessibilityFound(connection);
        },
        new WeakBus(self_));
}

// GLib owns the NameWatch and frees it once the watch is removed. Either callback may be empty, as
// in watchLauncher.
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
