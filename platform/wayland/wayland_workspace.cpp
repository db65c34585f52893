/*
 * Tracks the activated window through foreign-toplevel events on a Wayland connection of its own.
 * What a window reports gathers in its Toplevel record until its `done` arrives, which moves the
 * result into the front state under the mutex. After a round of events, `tell` passes a change on
 * to the handlers. Only the front state is read under the lock from other threads; the window map
 * and the handler map have no lock and belong to the main loop's thread.
 */
#include "platform/wayland/wayland_workspace.h"

#include "platform/call_each_handler.h"
#include "platform/glib/glib_main_loop.h"
#include "platform/wayland/wayland_client.h"
#include "platform/wayland/wayland_roundtrip.h"

#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client-protocol.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

namespace Platform {

namespace {

using namespace std::chrono_literals;

// What one window has told so far; it counts once its `done` comes.
struct Toplevel {
    // Not owning: the Connection holds this record in its map and so outlives it.
    WaylandWorkspace::Connection* owner;
    zwlr_foreign_toplevel_handle_v1* handle;
    std::string appId;
    bool activated = false;
    std::uint64_t id = 0; // ours, counting from 1: the protocol names windows by handle only
};

} // namespace

// Its address is the listeners' user data and is captured by the watch and by subscriptions, so it
// has to stay in one place for its whole life.
struct WaylandWorkspace::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    Subscription watch;
    // Held by pointer because each record is the user data of its handle's listener and `front`
    // may point at it: the address must not change.
    std::map<zwlr_foreign_toplevel_handle_v1*, std::unique_ptr<Toplevel>> toplevels;
    // The toplevel activated last; null when none is.
    const Toplevel* front = nullptr;
    // Set by `setFront`, cleared by `tell`, both on the main thread, so it needs no lock.
    bool changed = false;
    mutable std::mutex mutex;
    std::optional<RunningApplication> frontmost;
    std::uint64_t frontId = 0;
    // Starts at 1 so that 0 can stand for no window. Numbers are not reused, while a handle's
    // address may come back after it is destroyed.
    std::uint64_t nextToplevel = 1;
    std::map<std::uint64_t, std::function<void(const std::optional<RunningApplication>&)>> handlers;
    std::uint64_t nextHandler = 1;

    ~Connection() {
        // The watch goes first, since its callback uses this object and the display. Proxies must
        // be destroyed before the disconnect, and any of the pointers may still be null when
        // `open` gave up halfway.
        watch.cancel();
        for (auto& [handle, toplevel] : toplevels)
            zwlr_foreign_toplevel_handle_v1_destroy(handle);
        if (manager) zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    // Main thread: the only writer of `frontmost`.
    void setFront(const Toplevel* toplevel) {
        // No window gives an absent application; a window without an app id gives a present one
        // with an absent `bundleID`, so the two cases stay apart.
        std::optional<RunningApplication> now;
        if (toplevel) {
            now = RunningApplication{};
            if (!toplevel->appId.empty()) now->bundleID = toplevel->appId;
        }
        // Both are compared: a window may change its app id, and two windows may share one. Going
        // from window 3 to window 4 of the same application leaves `now` equal but still has to
        // move `frontId` from 3 to 4.
        if (toplevel == front && now == frontmost) return;
        front = toplevel;
        {
            std::lock_guard lock(mutex);
            frontmost = now;
            frontId = toplevel ? toplevel->id : 0;
        }
        changed = true;
    }

    // Once per round, with where it ended: a window closing hands the activation on in the
    // same round, and nothing was active for no one in between.
    void tell() {
        if (!std::exchange(changed, false)) return;
        // The handlers run without the mutex, so one of them may call `frontmostApplication`
        // without a deadlock.
        const std::optional<RunningApplication> now = frontmost;
        callEachHandler(handlers, now);
    }

    // A window losing activation clears the front only if it still holds it. When B's `done` comes
    // before A's, B is already in front and A's changes nothing.
    void done(const Toplevel& toplevel) {
        if (toplevel.activated)
            setFront(&toplevel);
        else if (front == &toplevel)
            setFront(nullptr);
    }

    // The front is cleared before the erase, which frees the record it points at.
    void closed(zwlr_foreign_toplevel_handle_v1* handle) {
        auto it = toplevels.find(handle);
        if (it == toplevels.end()) return;
        if (front == it->second.get()) setFront(nullptr);
        toplevels.erase(it);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
};

namespace {

using Connection = WaylandWorkspace::Connection;

// libwayland finds these functions by position, so events of no interest need an empty one in
// their place.
const zwlr_foreign_toplevel_handle_v1_listener toplevelListener = {
    [](void*, zwlr_foreign_toplevel_handle_v1*, const char*) {},
    [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        // Copied, because the string is valid only during the callback.
        static_cast<Toplevel*>(data)->appId = appId;
    },
    [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        auto& toplevel = *static_cast<Toplevel*>(data);
        // The array lists the full set of states, so activation that is not in it has ended. Its
        // size is in bytes: 8 bytes hold two states.
        toplevel.activated = false;
        const auto* state = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof *state; ++i)
            if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
                toplevel.activated = true;
    },
    [](void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto& toplevel = *static_cast<Toplevel*>(data);
        toplevel.owner->done(toplevel);
    },
    [](void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        static_cast<Toplevel*>(data)->owner->closed(handle);
    },
    [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
};

const zwlr_foreign_toplevel_manager_v1_listener managerListener = {
    [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        auto& c = *static_cast<Connection*>(data);
        auto toplevel =
            std::make_unique<Toplevel>(Toplevel{&c, handle, {}, false, c.nextToplevel++});
        // The listener gets the record's heap address, which stays the same when the pointer moves
        // into the map.
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &toplevelListener, toplevel.get());
        c.toplevels.emplace(handle, std::move(toplevel));
    },
    [](void*, zwlr_foreign_toplevel_manager_v1*) {},
};

// Keeps the first manager announced. The version is the lower of the server's and 3: a server with
// 1 gets 1, one with 5 gets 3.
void bindGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                uint32_t version) {
    auto& c = *static_cast<Connection*>(data);
    if (!c.manager &&
        std::string_view(interface) == zwlr_foreign_toplevel_manager_v1_interface.name)
        c.manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                             version < 3 ? version : 3));
}

const wl_registry_listener registryListener = {bindGlobal, [](void*, wl_registry*, uint32_t) {}};

} // namespace

std::unique_ptr<WaylandWorkspace> WaylandWorkspace::open(GLibMainLoop& loop) {
    auto c = std::make_unique<Connection>();
    if (!connectToCompositor(c->display, c->registry, &registryListener, c.get()) || !c->manager)
        return nullptr;
    // Added before the round trip, or the windows announced in it would go unheard.
    zwlr_foreign_toplevel_manager_v1_add_listener(c->manager, &managerListener, c.get());
    // Every window is announced at once, with its state.
    if (!roundtripWithin(c->display, 1000ms)) return nullptr;
    // The raw pointer stays good after `c` is moved from. A front found during the round trip has
    // left `changed` set, so the first `tell` reports it.
    Connection* raw = c.get();
    c->watch = watchCompositor(
        loop, c->display, [raw] { raw->tell(); }, [] {});
    return std::unique_ptr<WaylandWorkspace>(new WaylandWorkspace(std::move(c)));
}

WaylandWorkspace::WaylandWorkspace(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

WaylandWorkspace::~WaylandWorkspace() = default;

std::optional<RunningApplication> WaylandWorkspace::frontmostApplication() {
    std::lock_guard lock(connection_->mutex);
    return connection_->frontmost;
}

std::uint64_t WaylandWorkspace::activeWindow() {
    std::lock_guard lock(connection_->mutex);
    return connection_->frontId;
}

// The handler hears of later changes and is not called with the current front here. The
// subscription refers to the Connection, so it must end before the workspace does.
Subscription WaylandWorkspace::observeActivations(
    std::function<void(const std::optional<RunningApplication>&)> handler) {
    Connection& c = *connection_;
    const std::uint64_t id = c.nextHandler++;
    c.handlers.emplace(id, std::move(handler));
    return Subscription([&c, id] { c.handlers.erase(id); });
}

} // namespace Platform
