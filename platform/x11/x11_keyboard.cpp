/*
 * Keeps a snapshot of the core keyboard's layout up to date from XKB events. The main loop calls
 * dispatch(), which drains the connection and passes XKB changes through handle() to a timer; when
 * that finds the keyboard quiet, reload() fetches a new snapshot, swaps it in and tells the
 * observers. The snapshot sits behind a mutex and the deferral deadline is atomic, since other
 * threads use them; the remaining state belongs to the main thread.
 */
#include "platform/x11/x11_keyboard.h"

#include "platform/call_each_handler.h"
#include "platform/glib/glib_main_loop.h"

#include <cstdlib>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
// xcb/xkb.h names a field `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace Platform {

std::unique_ptr<X11Keyboard> X11Keyboard::open(GLibMainLoop& loop) {
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // object still needs disconnecting.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // Each failure below leaves the display to the headless desktop, like a missing XTEST or
    // XFIXES: nothing of it is the user's to read.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::uint8_t firstEvent = 0;
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (device < 0 || !context) {
        if (context) xkb_context_unref(context);
        xcb_disconnect(connection);
        return nullptr;
    }
    // From here the object owns the connection and the context, so the failure below needs no
    // cleanup by hand: the destructor does it.
    std::unique_ptr<X11Keyboard> keyboard(
        new X11Keyboard(loop, connection, context, device, firstEvent));
    if (!keyboard->layout()) return nullptr;
    return keyboard;
}

X11Keyboard::X11Keyboard(GLibMainLoop& loop, xcb_connection_t* connection, xkb_context* context,
                         std::int32_t device, std::uint8_t firstEvent)
    : loop_(loop), connection_(connection), context_(context), device_(device),
      firstEvent_(firstEvent) {
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    // Only group changes are asked for within the state events, so pressing Shift or Control
    // causes no reload.
    details.affectState = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_LOCK;
    details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_aux(connection_, static_cast<xcb_xkb_device_spec_t>(device_), events, 0,
                              0, mapParts, mapParts, &details);
    // Loading comes after selecting events, so a change made while the keymap is being read still
    // arrives as an event and leads to a reload.
    layout_ = load();
    watch_ = loop_.watchConnection(
        xcb_get_file_descriptor(connection_),
        [this] {
            if (lost_) return false;
            // Waiting for replies in load() can move events from the socket into xcb's queue,
            // where the descriptor no longer shows them. Polling takes the event off that queue,
            // so it is parked in heldEvent_ for dispatch(), and a second check must not overwrite
            // it.
            if (!heldEvent_) heldEvent_ = xcb_poll_for_queued_event(connection_);
            return heldEvent_ != nullptr;
        },
        [this] { dispatch(); });
}

X11Keyboard::~X11Keyboard() {
    // The callbacks of both subscriptions use this object and its connection, so they are stopped
    // before anything is released.
    watch_.cancel();
    timer_.cancel();
    std::free(heldEvent_);
    xkb_context_unref(context_);
    xcb_disconnect(connection_);
}

void X11Keyboard::dispatch() {
    if (lost_) return;
    for (;;) {
        // The parked event is the oldest and goes first. The exchange clears the field, so the
        // event is freed only once.
        void* event = std::exchange(heldEvent_, nullptr);
        if (!event) event = xcb_poll_for_event(connection_);
        if (!event) break;
        handle(static_cast<const std::uint8_t*>(event));
        std::free(event);
    }
    if (xcb_connection_has_error(connection_)) {
        // The layout stays frozen; the display claim reports a lost display.
        lost_ = true;
        // Dropping the watch from inside its own dispatch is safe with GLib.
        watch_.cancel();
    }
}

void X11Keyboard::handle(const std::uint8_t* event) {
    // The top bit marks events sent by a client and is masked off. Errors arrive with type 0 and
    // are dropped here as well.
    if ((event[0] & 0x7F) != firstEvent_) return;
    // Every XKB event shares one response type; the kind is the second byte.
    switch (event[1]) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
    case XCB_XKB_STATE_NOTIFY:
        scheduleReload();
        break;
    default:
        break;
    }
}

void X11Keyboard::scheduleReload() {
    const auto now = std::chrono::steady_clock::now();
    lastPending_ = now;
    // A running timer is left alone; moving lastPending_ is enough, as reloadWhenQuiet() works out
    // the remaining wait from it.
    if (timer_.isActive()) return;
    firstPending_ = now;
    timer_ = loop_.addTimeout(quietSpell, [this] { reloadWhenQuiet(); });
}

void X11Keyboard::reloadWhenQuiet() {
    // Dropping the finished one-shot timer from its own callback is safe with GLib.
    timer_.cancel();
    const auto now = std::chrono::steady_clock::now();
    const auto deferredUntil =
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deferredUntil_.load()));
    // The deferral is checked first, so it outranks longestDelay. Its initial 0 is the clock's
    // epoch, which means no deferral.
    if (now < deferredUntil) {
        timer_ = loop_.addTimeout(
            std::chrono::duration_cast<std::chrono::milliseconds>(deferredUntil - now) +
                std::chrono::milliseconds(1),
            [this] { reloadWhenQuiet(); });
        return;
    }
    const auto quietFor = now - lastPending_;
    // Changes at 0 and 40 ms: the timer fires at 60, finds 20 ms of quiet, waits 41 more and
    // reloads at about 101. The added millisecond covers the cast's rounding down. Under an
    // endless storm the first firing 500 ms or more after firstPending_ reloads anyway.
    if (quietFor < quietSpell && now - firstPending_ < longestDelay) {
        timer_ = loop_.addTimeout(
            std::chrono::duration_cast<std::chrono::milliseconds>(quietSpell - quietFor) +
                std::chrono::milliseconds(1),
            [this] { reloadWhenQuiet(); });
        return;
    }
    reload();
}

std::shared_ptr<const XkbKeyboardLayout> X11Keyboard::load() {
    // The keymap comes in several requests; a change between them makes it fail, so try
    // again a little later.
    xkb_keymap* keymap = nullptr;
    // Five tries with four sleeps block the caller for at least 80 ms when all fail; a broken
    // connection ends the loop early.
    for (int attempt = 0; attempt < 5 && !keymap && !xcb_connection_has_error(connection_);
         ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        keymap = xkb_x11_keymap_new_from_device(context_, connection_, device_,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    if (!keymap) return nullptr;
    // Group 0, the first layout, stands if the state cannot be read.
    std::uint32_t group = 0;
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_, device_)) {
        group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    std::array<std::uint8_t, 256> modifierMap{};
    auto cookie = xcb_get_modifier_mapping(connection_);
    if (auto* reply = xcb_get_modifier_mapping_reply(connection_, cookie, nullptr)) {
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        // The reply is eight rows of perModifier keycodes, with 0 for an unused slot. With four
        // per row, row 3 is keys[12] to keys[15], and a key there gets 1 << 3 = 8. A key in
        // several rows collects several bits; without a reply no key counts as a modifier.
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                if (auto key = keys[modifier * perModifier + i])
                    modifierMap[key] |= static_cast<std::uint8_t>(1 << modifier);
        std::free(reply);
    }
    auto layout = std::make_shared<const XkbKeyboardLayout>(keymap, group, modifierMap);
    xkb_keymap_unref(keymap);
    return layout;
}

void X11Keyboard::reload() {
    if (lost_) return;
    auto fresh = load();
    if (!fresh) {
        scheduleReload(); // still changing: look again after the next quiet spell
        return;
    }
    {
        // The lock covers only the compare and swap. The handlers run after it is released,
        // because they may call layout(), which takes the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        if (layout_ && layout_->description() == fresh->description()) return;
        layout_ = fresh;
    }
    callEachHandler(handlers_);
}

void X11Keyboard::deferReloads(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    // The last call wins, even with an earlier deadline. Only reloadWhenQuiet() reads it; a direct
    // reload() does not wait.
    deferredUntil_.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(until.time_since_epoch()).count());
}

std::shared_ptr<const XkbKeyboardLayout> X11Keyboard::layout() const {
    std::lock_guard lock(mutex_);
    return layout_;
}

std::shared_ptr<const KeyboardLayout> X11Keyboard::currentKeyboardLayout() {
    return layout();
}

std::optional<InputSourceType> X11Keyboard::currentInputSourceType() {
    // Input methods come over D-Bus; what XKB shows is always a plain layout.
    if (!layout()) return std::nullopt;
    return InputSourceType::keyboardLayout;
}

Subscription X11Keyboard::observeSelectionChanges(std::function<void()> handler) {
    const auto id = nextHandler_++;
    handlers_.emplace(id, std::move(handler));
    // The closure holds a bare pointer, so the subscription must not be cancelled after the
    // keyboard is gone. handlers_ has no lock: subscribe and cancel on the main thread.
    return Subscription([this, id] { handlers_.erase(id); });
}

} // namespace Platform
