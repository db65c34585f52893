#include "platform/atspi/atspi_focus.h"

#include "platform/atspi/atspi_roles.h"
#include "platform/desktop_bus/desktop_bus.h"

#include <gio/gio.h>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

namespace {

// What a focus event told, and the role once the application has said it.
struct Focused {
    std::string sender;
    std::string path;
    std::int32_t pid = 0;
    std::optional<std::uint32_t> role;
    std::uint64_t serial = 0;
};

constexpr int kRoleRequestTimeoutMs = 200;

} // namespace

struct AtspiFocus::State {
    GDBusConnection* bus = nullptr;
    guint signalId = 0;

    std::mutex mutex; // the picture is read from the work queue
    std::optional<Focused> focused;
    std::uint64_t nextSerial = 1;

    // Main thread.
    std::map<std::string, std::int32_t> pids; // unique bus name → process
    std::map<std::uint64_t, std::pair<std::int32_t, std::function<void()>>> handlers;
    std::uint64_t nextHandler = 1;

    std::int32_t pidOf(const std::string& sender);
    void focusEvent(const std::string& sender, const std::string& path, bool gained,
                    const std::shared_ptr<State>& self);
    void roleArrived(std::uint64_t serial, std::uint32_t role);
};

std::int32_t AtspiFocus::State::pidOf(const std::string& sender) {
    if (auto it = pids.find(sender); it != pids.end()) return it->second;
    // The bus daemon itself answers, never a possibly hung application.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", sender.c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kRoleRequestTimeoutMs, nullptr, nullptr);
    std::int32_t pid = 0;
    if (reply) {
        guint32 value = 0;
        g_variant_get(reply, "(u)", &value);
        pid = static_cast<std::int32_t>(value);
        g_variant_unref(reply);
    }
    if (pids.size() > 256) pids.clear(); // names of applications long gone
    pids[sender] = pid;
    return pid;
}

void AtspiFocus::State::roleArrived(std::uint64_t serial, std::uint32_t role) {
    std::lock_guard lock(mutex);
    if (focused && focused->serial == serial) focused->role = role;
}

void AtspiFocus::State::focusEvent(const std::string& sender, const std::string& path, bool gained,
                                   const std::shared_ptr<State>& self) {
    if (!bus) return; // a signal of a bus let go of
    {
        std::lock_guard lock(mutex);
        // A loss is not looked at: it comes whenever the window is deactivated, often late,
        // and the element stays the application's focus; which application is in front
        // the window system says.
        if (!gained) return;
        if (focused && focused->sender == sender && focused->path == path)
            return; // every focus event arrives twice
    }
    const std::int32_t pid = pidOf(sender);
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex);
        serial = nextSerial++;
        focused = Focused{sender, path, pid, std::nullopt, serial};
    }
    // Asked now, while the user is still typing, so that a probe rarely has to ask.
    struct Pending {
        std::weak_ptr<State> state;
        std::uint64_t serial;
    };
    g_dbus_connection_call(
        bus, sender.c_str(), path.c_str(), "org.a11y.atspi.Accessible", "GetRole", nullptr,
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kRoleRequestTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GVariant* reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            if (!reply) return;
            guint32 role = 0;
            g_variant_get(reply, "(u)", &role);
            if (auto state = pending->state.lock()) state->roleArrived(pending->serial, role);
            g_variant_unref(reply);
        },
        new Pending{self, serial});

    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : handlers)
        if (entry.first == pid) ids.push_back(id);
    for (std::uint64_t id : ids) {
        auto it = handlers.find(id);
        if (it == handlers.end()) continue; // dropped by an earlier handler
        auto handler = it->second.second;
        handler();
    }
}

namespace {

void onStateChanged(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                    const gchar*, GVariant* parameters, gpointer data) {
    auto state = static_cast<std::weak_ptr<AtspiFocus::State>*>(data)->lock();
    if (!state || !sender || !path) return;
    // GTK sends (siiva{sv}), Qt (siiv(so)): only the first two are read.
    if (g_variant_n_children(parameters) < 2) return;
    GVariant* first = g_variant_get_child_value(parameters, 0);
    GVariant* second = g_variant_get_child_value(parameters, 1);
    const bool typed = g_variant_is_of_type(first, G_VARIANT_TYPE_STRING) &&
                       g_variant_is_of_type(second, G_VARIANT_TYPE_INT32);
    g_variant_unref(first);
    g_variant_unref(second);
    if (!typed) return;
    const char* kind = nullptr;
    gint32 detail1 = 0;
    g_variant_get_child(parameters, 0, "&s", &kind);
    g_variant_get_child(parameters, 1, "i", &detail1);
    if (std::string_view(kind) != "focused") return;
    state->focusEvent(sender, path, detail1 != 0, state);
}

// Applications send only the events somebody has asked the registry for; `registry` is a
// well-known name (which starts it when needed) or an owner's unique name.
void registerFocusEvents(GDBusConnection* bus, const char* registry) {
    g_dbus_connection_call(bus, registry, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                           "RegisterEvent",
                           g_variant_new("(s@ass)", "object:state-changed:focused",
                                         g_variant_new_strv(nullptr, 0), ""),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

} // namespace

AtspiFocus::AtspiFocus(DesktopBus& bus) : desktopBus_(bus), state_(std::make_shared<State>()) {
    attach(bus.accessibility());
    busWatch_ = bus.followAccessibility([this](GDBusConnection* connection) {
        detach();
        attach(connection);
    });
}

void AtspiFocus::attach(GDBusConnection* connection) {
    if (!connection) return;
    g_object_ref(connection);
    {
        std::lock_guard lock(state_->mutex);
        state_->bus = connection;
    }
    state_->signalId = g_dbus_connection_signal_subscribe(
        connection, nullptr, "org.a11y.atspi.Event.Object", "StateChanged", nullptr, "focused",
        G_DBUS_SIGNAL_FLAGS_NONE, onStateChanged, new std::weak_ptr<State>(state_),
        [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
    registerFocusEvents(connection, "org.a11y.atspi.Registry");
    // A registry started anew knows nothing of us: without asking again, password fields
    // would go unseen from then on.
    registryWatch_ =
        desktopBus_.watchName(connection, "org.a11y.atspi.Registry",
                              [connection, first = true](const std::string& owner) mutable {
                                  if (!std::exchange(first, false))
                                      registerFocusEvents(connection, owner.c_str());
                              },
                              {});
}

// The bus is gone (or replaced): what it told belongs to applications that speak on it no more.
void AtspiFocus::detach() {
    registryWatch_.cancel();
    GDBusConnection* connection = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        connection = std::exchange(state_->bus, nullptr);
        state_->focused.reset();
    }
    state_->pids.clear();
    if (!connection) return;
    g_dbus_connection_signal_unsubscribe(connection, state_->signalId);
    g_object_unref(connection);
}

AtspiFocus::~AtspiFocus() {
    busWatch_.cancel();
    detach();
}

bool AtspiFocus::available() const {
    std::lock_guard lock(state_->mutex);
    return state_->bus != nullptr;
}

std::optional<std::int32_t> AtspiFocus::focusedProcessID() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->bus || !state_->focused || state_->focused->pid == 0) return std::nullopt;
    return state_->focused->pid;
}

std::optional<FocusedElement> AtspiFocus::focusedElement(std::int32_t pid,
                                                         std::chrono::milliseconds timeout) {
    std::optional<Focused> focused;
    GDBusConnection* bus = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        focused = state_->focused;
        if (state_->bus) bus = static_cast<GDBusConnection*>(g_object_ref(state_->bus));
    }
    // Dropped however this returns: the main loop may let go of the bus meanwhile.
    const std::unique_ptr<GDBusConnection, void (*)(GDBusConnection*)> held(
        bus, [](GDBusConnection* c) {
            if (c) g_object_unref(c);
        });
    if (!bus || !focused || focused->pid != pid) return std::nullopt;
    if (!focused->role) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, focused->sender.c_str(), focused->path.c_str(), "org.a11y.atspi.Accessible",
            "GetRole", nullptr, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            static_cast<int>(timeout.count()), nullptr, nullptr);
        if (!reply) return std::nullopt;
        guint32 role = 0;
        g_variant_get(reply, "(u)", &role);
        g_variant_unref(reply);
        focused->role = role;
        state_->roleArrived(focused->serial, role);
    }
    return AtspiRoles::element(*focused->role);
}

Subscription AtspiFocus::observe(std::int32_t pid, std::function<void()> handler) {
    // Kept while the bus is away: the handlers hear the bus that comes back.
    const auto id = state_->nextHandler++;
    state_->handlers.emplace(id, std::make_pair(pid, std::move(handler)));
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) state->handlers.erase(id);
    });
}

} // namespace Platform
