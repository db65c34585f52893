/*
 * Keeps a cached flag of whether Fcitx5 has an input method active. The name watch sets or clears
 * the owner, refresh() asks that owner over D-Bus, and setActive() stores the answer and tells the
 * observers.
 */
#include "platform/input_methods/fcitx_input_method.h"

#include "platform/call_each_handler.h"
#include "platform/desktop_bus/desktop_bus.h"

#include <gio/gio.h>

namespace Platform {

namespace {
// An expansion waits for the answer: a hung Fcitx5 may hold it up this long, no longer.
constexpr int kRequestTimeoutMs = 100;
} // namespace

FcitxInputMethod::FcitxInputMethod(DesktopBus& bus) : bus_(bus) {
    watch_ = bus_.watchName(
        bus_.session(), "org.fcitx.Fcitx5",
        [this](const std::string& owner) {
            owner_ = owner;
            refresh();
        },
        [this] {
            // The owner goes first, so a handler that calls refresh() from within setActive()
            // returns at once.
            owner_.reset();
            setActive(false);
        });
}

FcitxInputMethod::~FcitxInputMethod() = default;

void FcitxInputMethod::refresh() {
    if (!owner_) return;
    // Blocks the calling thread until the answer or the timeout; on failure the last known state
    // stands.
    GVariant* reply = g_dbus_connection_call_sync(bus_.session(), owner_->c_str(), "/controller",
                                                  "org.fcitx.Fcitx.Controller1", "State", nullptr,
                                                  G_VARIANT_TYPE("(i)"), G_DBUS_CALL_FLAGS_NONE,
                                                  kRequestTimeoutMs, nullptr, nullptr);
    if (!reply) return;
    gint32 state = 0;
    g_variant_get(reply, "(i)", &state);
    g_variant_unref(reply);
    setActive(state == 2);
}

void FcitxInputMethod::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    callEachHandler(handlers_);
}

Subscription FcitxInputMethod::observe(std::function<void()> handler) {
    const auto id = nextHandler_++;
    handlers_.emplace(id, std::move(handler));
    // The subscription holds a plain this, so it must be dropped before this object goes.
    return Subscription([this, id] { handlers_.erase(id); });
}

} // namespace Platform
