/*
 * Grabs the seat's keyboard as an input method, passes the keys on through a virtual keyboard and
 * reports them to a sink as events. open connects, creates the keyboard with a keymap, then asks
 * for the input method and its grab. Afterwards main loop rounds drive Connection: grabbed keys
 * and modifiers go to the channel, or to the text field while it holds keys, and keymaps and
 * groups renew the layout used for translation. The C listeners get the Connection as a raw
 * pointer, so its address must not change.
 */
#include "platform/wayland/wayland_key_listener.h"

#include "platform/glib/glib_main_loop.h"
#include "platform/subscription.h"
#include "platform/wayland/wayland_client.h"
#include "platform/wayland/wayland_roundtrip.h"
#include "platform/wayland/wayland_seat_layout.h"
#include "platform/wayland/wayland_text_field.h"
#include "platform/wayland/wayland_texts.h"
#include "platform/wayland/wayland_virtual_keyboard.h"
#include "platform/x11/x11_event_translation.h"
#include "platform/xkb/xkb_keyboard_layout.h"

#include <input-method-unstable-v2-client-protocol.h>
#include <virtual-keyboard-unstable-v1-client-protocol.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto answerLimit = 1000ms;
// Event type codes of the X11 core protocol, for the translation shared with the X11 backend.
constexpr std::uint8_t xKeyPress = 2;
constexpr std::uint8_t xKeyRelease = 3;

} // namespace

struct WaylandKeyListener::Connection {
    GLibMainLoop& loop;
    Note note;
    Sink sink;
    std::function<void()> layoutChanged;
    std::function<void()> lostHandler;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwp_input_method_manager_v2* inputMethods = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwp_input_method_v2* inputMethod = nullptr;
    zwp_input_method_keyboard_grab_v2* grab = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    xkb_context* xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    Subscription watch;

    // Set when the compositor answers `unavailable`, and not cleared again.
    bool taken = false;
    bool lost = false;
    std::unique_ptr<WaylandVirtualKeyboard> channel;
    std::unique_ptr<WaylandTextField> field;
    std::string keymapText; // the user's
    // Written on the main thread only; read by the poster under the lock.
    std::shared_ptr<const XkbKeyboardLayout> layout;
    mutable std::mutex layoutMutex;
    // The layout group last reported with the modifiers; a new keymap is read for this group.
    std::uint32_t group = 0;
    std::uint16_t coreState = 0;
    std::chrono::nanoseconds forwardDelay{0};
    Clock::time_point arrival{};
    bool forwarded = false;
    // Keys the application saw go down and not yet up (evdev codes).
    std::bitset<768> down;

    Connection(GLibMainLoop& l, Note n) : loop(l), note(std::move(n)) {}
    // The watch goes first, so that no round runs on a half-destroyed connection. The grab, input
    // method and keyboard go before the managers and the seat they were made from, and the display
    // after its proxies.
    ~Connection() {
        watch.cancel();
        if (grab) zwp_input_method_keyboard_grab_v2_release(grab);
        if (inputMethod) zwp_input_method_v2_destroy(inputMethod);
        if (keyboard) zwp_virtual_keyboard_v1_destroy(keyboard);
        if (keyboards) zwp_virtual_keyboard_manager_v1_destroy(keyboards);
        if (inputMethods) zwp_input_method_manager_v2_destroy(inputMethods);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) {
            // Disconnecting does not send what is still buffered, and the release of the grab is
            // in there.
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
        if (xkb) xkb_context_unref(xkb);
    }

    void deliver(const Event& event) {
        if (sink) sink(event);
    }

    void setLayout(std::shared_ptr<const XkbKeyboardLayout> fresh) {
        // A null layout leaves the previous one in force and tells nobody.
        if (!fresh) return;
        {
            std::lock_guard lock(layoutMutex);
            layout = std::move(fresh);
        }
        // Called after the lock is released: a handler that asks for layout() takes the same mutex
        // and would deadlock otherwise.
        if (layoutChanged) layoutChanged();
    }

    // Empty rule names make libxkbcommon use its defaults, which gives the keyboard a keymap
    // before the seat's own arrives with the grab. The channel and the field are created here too,
    // so this has to succeed before a listener that uses them is registered.
    bool uploadDefaultKeymap() {
        xkb_rule_names names{};
        xkb_keymap* keymap = xkb_keymap_new_from_names(xkb, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap) return false;
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        xkb_keymap_unref(keymap);
        if (!text) return false;
        keymapText = text;
        // libxkbcommon leaves the string to the caller, allocated with malloc.
        std::free(text);
        channel = std::make_unique<WaylandVirtualKeyboard>(display, keyboard);
        field = std::make_unique<WaylandTextField>(loop, *channel);
        if (!channel->setUserKeymap(keymapText)) return false;
        setLayout(waylandSeatLayout(xkb, keymapText, 0));
        return layout != nullptr;
    }

    // Maps the compositor's keymap, offers it to the channel and, if accepted, rebuilds the layout
    // from it. The descriptor is ours once received, so each way out closes it.
    void takeKeymap(std::uint32_t format, int fd, std::uint32_t size) {
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
            close(fd);
            return;
        }
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            close(fd);
            return;
        }
        std::string_view text(static_cast<const char*>(map), size);
        // The size counts the terminating NUL, which is not keymap text: four bytes "abc\0" leave
        // "abc".
        while (!text.empty() && text.back() == '\0')
            text.remove_suffix(1);
        // The text points into the mapping, so it is copied before munmap. When the channel
        // returns false, the stored keymap and layout stay as they were.
        if (channel->takeSeatKeymap(text, fd, size)) {
            keymapText.assign(text);
            setLayout(waylandSeatLayout(xkb, keymapText, group));
        }
        munmap(map, size);
        close(fd);
    }

    void takeKey(std::uint32_t time, std::uint32_t key, std::uint32_t state) {
        arrival = Clock::now();
        const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
        // A key the application saw go down comes up at once, also while the others wait
        // for a replacement: held back past the repeat delay, it would repeat there.
        const bool sawDown = !pressed && key < down.size() && down.test(key);
        // Say A is down in the application when the field starts holding keys. A's key-up is
        // forwarded at once, while a press of B and its key-up are both held, because B never got
        // into `down`.
        if (field->holdingKeys() && !sawDown) {
            field->holdKey(time, key, state);
        } else {
            channel->forwardKey(time, key, state);
            // Only forwarded keys are recorded, and codes of 768 and above are forwarded without a
            // record.
            if (key < down.size()) down.set(key, pressed);
        }
        forwarded = true;
        // X key codes lie 8 above evdev ones: 30 becomes 38. Codes above 247 no longer fit in
        // eight bits; they have been passed on by now but produce no event.
        const std::uint32_t xKey = key + 8;
        if (xKey > 255) return;
        // Runs for held keys as well: the sink hears of a key when it arrives, not when the
        // application gets it.
        if (auto event = X11EventTranslation::translate(
                state == WL_KEYBOARD_KEY_STATE_PRESSED ? xKeyPress : xKeyRelease,
                static_cast<std::uint8_t>(xKey), coreState, layout.get()))
            deliver(*event);
    }

    void takeModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                       std::uint32_t newGroup) {
        // Modifiers wait whenever keys wait. Sent ahead, they would apply to held keys that were
        // typed before them.
        if (field->holdingKeys())
            field->holdModifiers(depressed, latched, locked, newGroup);
        else
            channel->forwardModifiers(depressed, latched, locked, newGroup);
        // Joins the three masks and keeps the low eight bits: depressed 0x01 with locked 0x10
        // gives 0x11. The next key is translated with this.
        coreState = static_cast<std::uint16_t>((depressed | latched | locked) & 0xFF);
        // The layout is built for one group, so a switch of group rebuilds it from the stored
        // keymap text.
        if (newGroup != group) {
            group = newGroup;
            setLayout(waylandSeatLayout(xkb, keymapText, group));
        }
    }

    void markLost() {
        if (lost) return;
        // Set before anything is called, so that listening() is already false for the sink and the
        // handler, and a second call returns at once.
        lost = true;
        watch.cancel();
        // No field is ours any more: a replacement under way answers and lets the keys go.
        field->deactivate();
        field->done();
        // Passes the taps' masks, so each enabled tap learns that the keys have stopped.
        deliver(Event(EventType::tapDisabledByTimeout));
        if (lostHandler) lostHandler();
    }

    // After each dispatch round: what was passed on has been flushed.
    void noteForwarding() {
        // `arrival` is overwritten by each key, so with several keys in one round the delay runs
        // from the last of them.
        if (forwarded) {
            forwardDelay = Clock::now() - arrival;
            forwarded = false;
        }
    }
};

namespace {

using Connection = WaylandKeyListener::Connection;

// The first global of each kind wins. Version 1 is bound throughout, so the compositor sends no
// events that later versions added and the listeners below have no slot for.
void bindGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& c = *static_cast<Connection*>(data);
    const std::string_view global(interface);
    if (!c.seat && global == wl_seat_interface.name)
        c.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!c.inputMethods && global == zwp_input_method_manager_v2_interface.name)
        c.inputMethods = static_cast<zwp_input_method_manager_v2*>(
            wl_registry_bind(registry, name, &zwp_input_method_manager_v2_interface, 1));
    else if (!c.keyboards && global == zwp_virtual_keyboard_manager_v1_interface.name)
        c.keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

const wl_registry_listener registryListener = {bindGlobal, [](void*, wl_registry*, uint32_t) {}};

// Valid once uploadDefaultKeymap has made the field; open registers the input method listener
// after that.
WaylandTextField& fieldOf(void* data) {
    return *static_cast<Connection*>(data)->field;
}

// The slots are positional, in the protocol's event order. The field gets the state piece by piece
// and then done(), which marks the pieces before it as one complete update. The text change cause
// is ignored.
const zwp_input_method_v2_listener inputMethodListener = {
    [](void* data, zwp_input_method_v2*) { fieldOf(data).activate(); },
    [](void* data, zwp_input_method_v2*) { fieldOf(data).deactivate(); },
    [](void* data, zwp_input_method_v2*, const char* text, uint32_t cursor, uint32_t) {
        fieldOf(data).surroundingText(text, cursor);
    },
    [](void*, zwp_input_method_v2*, uint32_t) {},
    [](void* data, zwp_input_method_v2*, uint32_t, uint32_t purpose) {
        fieldOf(data).contentType(purpose);
    },
    [](void* data, zwp_input_method_v2*) { fieldOf(data).done(); },
    [](void* data, zwp_input_method_v2*) {
        auto& c = *static_cast<Connection*>(data);
        // Keeps the note to a single call, however often the event comes.
        if (c.taken) return;
        c.taken = true;
        if (c.note) c.note(waylandInputMethodTaken());
    },
};

// The slots are keymap, key, modifiers and repeat info. The unnamed number before a key's time or
// the depressed modifiers is the event's serial, which is not used.
const zwp_input_method_keyboard_grab_v2_listener grabListener = {
    [](void* data, zwp_input_method_keyboard_grab_v2*, uint32_t format, int32_t fd, uint32_t size) {
        static_cast<Connection*>(data)->takeKeymap(format, fd, size);
    },
    [](void* data, zwp_input_method_keyboard_grab_v2*, uint32_t, uint32_t time, uint32_t key,
       uint32_t state) { static_cast<Connection*>(data)->takeKey(time, key, state); },
    [](void* data, zwp_input_method_keyboard_grab_v2*, uint32_t, uint32_t depressed,
       uint32_t latched, uint32_t locked, uint32_t group) {
        static_cast<Connection*>(data)->takeModifiers(depressed, latched, locked, group);
    },
    // Repeat is the application's business: it follows the seat's own settings.
    [](void*, zwp_input_method_keyboard_grab_v2*, int32_t, int32_t) {},
};

} // namespace

std::unique_ptr<WaylandKeyListener> WaylandKeyListener::open(GLibMainLoop& loop, Note note) {
    auto c = std::make_unique<Connection>(loop, std::move(note));
    if (!c->xkb || !connectToCompositor(c->display, c->registry, &registryListener, c.get()))
        return nullptr;
    // Checked after the roundtrip in connectToCompositor, by which time the announced globals have
    // been bound.
    if (!c->seat || !c->inputMethods || !c->keyboards) return nullptr;

    // Our keyboard, with a keymap, before the grab: sway 1.7 crashes on a grab asked for
    // while the seat has no keyboard at all.
    c->keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c->keyboards, c->seat);
    if (!c->uploadDefaultKeymap()) return nullptr;
    c->inputMethod = zwp_input_method_manager_v2_get_input_method(c->inputMethods, c->seat);
    c->field->setInputMethod(c->inputMethod);
    zwp_input_method_v2_add_listener(c->inputMethod, &inputMethodListener, c.get());
    // A refusal of the input method arrives within this roundtrip, so `taken` can be relied on
    // just below.
    if (!roundtripWithin(c->display, answerLimit)) return nullptr;
    // A taken seat does not fail the opening: without a grab listening() stays false, but the
    // virtual keyboard, the field and the default layout are there.
    if (!c->taken) {
        c->grab = zwp_input_method_v2_grab_keyboard(c->inputMethod);
        zwp_input_method_keyboard_grab_v2_add_listener(c->grab, &grabListener, c.get());
        if (!roundtripWithin(c->display, answerLimit)) return nullptr;
    }
    // Stays good after the move below, which hands over the pointer and leaves the Connection in
    // place. The Connection's destructor cancels the watch, so neither callback runs after it.
    Connection* raw = c.get();
    c->watch = watchCompositor(
        loop, c->display, [raw] { raw->noteForwarding(); }, [raw] { raw->markLost(); });
    return std::unique_ptr<WaylandKeyListener>(new WaylandKeyListener(std::move(c)));
}

WaylandKeyListener::WaylandKeyListener(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

WaylandKeyListener::~WaylandKeyListener() = default;

bool WaylandKeyListener::listening() const {
    return connection_->grab && !connection_->lost;
}

bool WaylandKeyListener::seatTaken() const {
    return connection_->taken;
}

void WaylandKeyListener::setSink(Sink sink) {
    connection_->sink = std::move(sink);
}

void WaylandKeyListener::onLayoutChange(std::function<void()> handler) {
    connection_->layoutChanged = std::move(handler);
}

void WaylandKeyListener::onLost(std::function<void()> handler) {
    connection_->lostHandler = std::move(handler);
}

std::shared_ptr<const XkbKeyboardLayout> WaylandKeyListener::layout() const {
    // The caller gets a share of the layout, so another thread can go on using it while setLayout
    // installs a newer one.
    std::lock_guard lock(connection_->layoutMutex);
    return connection_->layout;
}

WaylandTextField& WaylandKeyListener::textField() {
    return *connection_->field;
}

WaylandVirtualKeyboard& WaylandKeyListener::keyboard() {
    return *connection_->channel;
}

// Zero until a dispatch round has brought a key.
std::chrono::nanoseconds WaylandKeyListener::lastForwardDelay() const {
    return connection_->forwardDelay;
}

} // namespace Platform
