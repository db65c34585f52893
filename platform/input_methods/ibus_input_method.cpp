/*
 * Follows the global engine on IBus's private bus and tells observers when it moves between layout
 * and input method. The constructor takes the address from the environment or from the address
 * file, whose directory it then watches. connect() subscribes to engine changes and reads the
 * current engine; a closed connection clears both, and the next change of the file tries again.
 * All callbacks lead to setEngine(), the one place where the engine is stored and handlers are
 * called.
 */
#include "platform/input_methods/ibus_input_method.h"

#include "platform/call_each_handler.h"

#include <cstdlib>
#include <fstream>
#include <gio/gio.h>
#include <signal.h>

namespace Platform {

namespace {

std::string machineID() {
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        // Reads the first word, without the newline; an empty or unreadable file passes the turn
        // to the next path.
        if (in >> id && !id.empty()) return id;
    }
    return {};
}

// IBUS_ADDRESS=… and IBUS_DAEMON_PID=… lines; a file left by a daemon that died counts
// as none.
std::optional<std::string> addressIn(const std::string& file) {
    std::ifstream in(file);
    std::string line, address;
    long pid = 0;
    while (std::getline(in, line)) {
        // The offsets 13 and 16 are the lengths of the two prefixes; if a key occurs twice, the
        // last line wins.
        if (line.rfind("IBUS_ADDRESS=", 0) == 0) address = line.substr(13);
        if (line.rfind("IBUS_DAEMON_PID=", 0) == 0)
            pid = std::strtol(line.c_str() + 16, nullptr, 10);
    }
    // Signal 0 delivers nothing and only tests whether the process can be signalled. Without a PID
    // line pid stays 0 and the address is refused.
    if (address.empty() || pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return std::nullopt;
    return address;
}

} // namespace

std::optional<std::string> IBusInputMethod::addressFile() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return std::nullopt;
    // ":0.0" → host "unix", display "0"; "host:1" → "host", "1".
    std::string d = display;
    // The last colon separates host and display, and the screen after the dot is cut off:
    // "host:1.0" gives "host" and "1".
    const auto colon = d.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = d.substr(0, colon);
    std::string number = d.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (host.empty()) host = "unix";
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::string(home) + "/.config";
    else
        return std::nullopt;
    const std::string id = machineID();
    if (id.empty()) return std::nullopt;
    // For DISPLAY ":0" the file name is the machine ID followed by "-unix-0".
    return config + "/ibus/bus/" + id + "-" + host + "-" + number;
}

IBusInputMethod::IBusInputMethod() : self_(std::make_shared<IBusInputMethod*>(this)) {
    // An address from the environment is tried just once: no file is watched in this case.
    if (const char* address = std::getenv("IBUS_ADDRESS"); address && *address) {
        connect();
        return;
    }
    file_ = addressFile();
    if (!file_) return;
    // The directory, not the file: it may not exist yet, and IBus replaces the file.
    GFile* dir = g_file_new_for_path(file_->substr(0, file_->rfind('/')).c_str());
    // Fails when the directory is already there, which does no harm, so the result is ignored.
    g_file_make_directory_with_parents(dir, nullptr, nullptr);
    monitor_ = g_file_monitor_directory(dir, G_FILE_MONITOR_NONE, nullptr, nullptr);
    g_object_unref(dir);
    if (monitor_)
        g_signal_connect(
            monitor_, "changed",
            G_CALLBACK(+[](GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent, gpointer data) {
                auto* self = static_cast<IBusInputMethod*>(data);
                char* path = g_file_get_path(file);
                // The monitor reports every file in the directory; those of other displays or
                // machines are skipped.
                const bool ours = path && self->file_ && *self->file_ == path;
                g_free(path);
                // One rewrite can raise several events. Once a connection stands the rest are
                // ignored, so bus_ is never overwritten while in use.
                if (ours && !self->bus_) self->connect();
            }),
            this);
    // Comes after the monitor is set up, so a file written in between is not missed.
    connect();
}

// Clearing the shared pointer first makes an engine signal still under way find null. The monitor
// and "closed" handlers carry a plain this and must be disconnected before the object is gone.
IBusInputMethod::~IBusInputMethod() {
    *self_ = nullptr;
    if (monitor_) {
        g_signal_handlers_disconnect_by_data(monitor_, this);
        g_file_monitor_cancel(monitor_);
        g_object_unref(monitor_);
    }
    disconnect();
}

bool IBusInputMethod::inputMethodActive() const {
    // No engine counts as no input method; rfind with position 0 tests the prefix only.
    return engine_ && engine_->rfind("xkb:", 0) != 0;
}

void IBusInputMethod::connect() {
    std::optional<std::string> address;
    if (const char* a = std::getenv("IBUS_ADDRESS"); a && *a)
        address = a;
    else if (file_)
        address = addressIn(*file_);
    if (!address) return;
    bus_ = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus_) return;
    // A daemon that quits must not end this process with it.
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    // The subscription owns this heap copy and frees it through destroy, which GLib may call some
    // time after the unsubscribe.
    auto* weak = new std::weak_ptr<IBusInputMethod*>(self_);
    auto destroy = [](gpointer data) {
        delete static_cast<std::weak_ptr<IBusInputMethod*>*>(data);
    };
    signalId_ = g_dbus_connection_signal_subscribe(
        bus_, nullptr, "org.freedesktop.IBus", "GlobalEngineChanged", "/org/freedesktop/IBus",
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer data) {
            auto alive = static_cast<std::weak_ptr<IBusInputMethod*>*>(data)->lock();
            if (!alive || !*alive) return;
            const char* name = nullptr;
            // Checked first because g_variant_get requires a matching type. The "&s" below borrows
            // the name from parameters, hence the copy into a string.
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) return;
            g_variant_get(parameters, "(&s)", &name);
            (*alive)->setEngine(std::string(name));
        },
        weak, destroy);
    // The daemon going away: no engine until one comes back.
    closedId_ = g_signal_connect(
        bus_, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) {
            auto* self = static_cast<IBusInputMethod*>(data);
            // Disconnecting leaves engine_ alone, so it is cleared separately, and handlers run
            // when bus_ is already null.
            self->disconnect();
            self->setEngine(std::nullopt);
        }),
        this);
    // Read after subscribing, so that a switch between the two steps is not lost.
    readEngine();
}

void IBusInputMethod::disconnect() {
    if (!bus_) return;
    g_signal_handler_disconnect(bus_, closedId_);
    g_dbus_connection_signal_unsubscribe(bus_, signalId_);
    g_object_unref(bus_);
    bus_ = nullptr;
}

void IBusInputMethod::readEngine() {
    // Blocks for up to one second; without a reply engine_ keeps its value.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.IBus", "/org/freedesktop/IBus", "org.freedesktop.DBus.Properties",
        "Get", g_variant_new("(ss)", "org.freedesktop.IBus", "GlobalEngine"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply) return;
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    // An IBusEngineDesc, itself boxed: (sa{sv}ss…), the name third.
    GVariant* desc = g_variant_is_of_type(boxed, G_VARIANT_TYPE_VARIANT)
                         ? g_variant_get_variant(boxed)
                         : g_variant_ref(boxed);
    // Index 2 is the third child, so at least three are needed; the container test must come
    // before counting children.
    if (g_variant_is_container(desc) && g_variant_n_children(desc) > 2) {
        GVariant* name = g_variant_get_child_value(desc, 2);
        if (g_variant_is_of_type(name, G_VARIANT_TYPE_STRING))
            setEngine(std::string(g_variant_get_string(name, nullptr)));
        g_variant_unref(name);
    }
    // Both branches above yield a reference of our own, so desc is released the same way in either
    // case.
    g_variant_unref(desc);
    g_variant_unref(boxed);
    g_variant_unref(reply);
}

void IBusInputMethod::setEngine(std::optional<std::string> engine) {
    const bool before = inputMethodActive();
    engine_ = std::move(engine);
    // A switch from one input method to another updates engine_ without calling the handlers.
    if (inputMethodActive() != before) callEachHandler(handlers_);
}

Subscription IBusInputMethod::observe(std::function<void()> handler) {
    const auto id = nextHandler_++;
    handlers_.emplace(id, std::move(handler));
    return Subscription([this, id] { handlers_.erase(id); });
}

} // namespace Platform
