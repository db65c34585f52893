/*
 * Types as a separate Wayland client through the virtual keyboard protocol. The constructor
 * connects, uploads a US keymap and builds a layout from the same text, so characters are looked
 * up in the keymap the compositor was given. Both typing methods turn characters into timed calls
 * of press and release, which also keep the modifier state in the shared Connection. Check ready()
 * before typing, because those methods use the keyboard and layout without testing them.
 */
#include "tests/wayland/user_keyboard.h"

#include "platform/wayland/wayland_seat_layout.h"
#include "platform/xkb/xkb_keyboard_layout.h"
#include "tests/wayland/seat_binding.h"

#include <virtual-keyboard-unstable-v1-client-protocol.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace Platform {

struct UserKeyboard::Connection {
    wl_display* display = wl_display_connect(nullptr);
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    xkb_context* xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    std::shared_ptr<const XkbKeyboardLayout> layout;
    // Kept here because a modifiers request carries the whole state, not a change to it.
    std::uint32_t held = 0; // core modifier bits

    // The proxies go before the display, as destroying them still uses the connection. Null checks
    // cover a constructor that stopped early.
    ~Connection() {
        if (keyboard) zwp_virtual_keyboard_v1_destroy(keyboard);
        if (manager) zwp_virtual_keyboard_manager_v1_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (display) wl_display_disconnect(display);
        xkb_context_unref(xkb);
    }
};

namespace {

// Monotonic milliseconds, cut to the protocol's 32 bits: 12 s and 345678901 ns give 12345. The
// value wraps after about 49 days.
std::uint32_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

} // namespace

UserKeyboard::UserKeyboard() : connection_(std::make_unique<Connection>()) {
    Connection& c = *connection_;
    if (!c.display) return;
    void* manager = nullptr;
    // Returning here leaves keyboard and layout null, which ready() reports.
    if (!bindSeatAndManager(c.display, zwp_virtual_keyboard_manager_v1_interface, c.seat, manager))
        return;
    c.manager = static_cast<zwp_virtual_keyboard_manager_v1*>(manager);
    xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(c.xkb, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    xkb_keymap_unref(keymap);
    // The terminating zero is part of the size sent, as the compositor reads the keymap as a C
    // string.
    const std::size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("user-keymap", MFD_CLOEXEC);
    if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
        void* map = mmap(nullptr, size, PROT_WRITE, MAP_SHARED, fd, 0);
        std::memcpy(map, text, size);
        munmap(map, size);
        c.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c.manager, c.seat);
        zwp_virtual_keyboard_v1_keymap(c.keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(size));
    }
    // libwayland duplicates the descriptor when it queues the request, so ours can be closed
    // before anything is flushed.
    close(fd);
    c.layout = waylandSeatLayout(c.xkb, text, 0);
    std::free(text);
    // Once this returns the compositor has handled the keyboard's creation and its keymap.
    wl_display_roundtrip(c.display);
}

UserKeyboard::~UserKeyboard() = default;

bool UserKeyboard::ready() const {
    return connection_->keyboard && connection_->layout;
}

// Sends only depressed modifiers; latched, locked and group stay 0. It does not flush, so press
// and release do that after it.
void UserKeyboard::modifiers(std::uint32_t depressed) {
    connection_->held = depressed;
    zwp_virtual_keyboard_v1_modifiers(connection_->keyboard, depressed, 0, 0, 0);
}

void UserKeyboard::press(std::uint32_t key) {
    Connection& c = *connection_;
    zwp_virtual_keyboard_v1_key(c.keyboard, nowMs(), key, WL_KEYBOARD_KEY_STATE_PRESSED);
    // Evdev codes are 8 below XKB's, so left Shift, 42, is looked up as 50. The key request goes
    // first and the new modifier state follows: with Ctrl (4) held, pressing Shift (1) makes 5,
    // and releasing it goes back to 4.
    const std::uint8_t mask = c.layout->modifierMask(static_cast<std::uint8_t>(key + 8));
    if (mask) modifiers(c.held | mask);
    wl_display_flush(c.display);
}

void UserKeyboard::release(std::uint32_t key) {
    Connection& c = *connection_;
    zwp_virtual_keyboard_v1_key(c.keyboard, nowMs(), key, WL_KEYBOARD_KEY_STATE_RELEASED);
    const std::uint8_t mask = c.layout->modifierMask(static_cast<std::uint8_t>(key + 8));
    if (mask) modifiers(c.held & ~static_cast<std::uint32_t>(mask));
    wl_display_flush(c.display);
}

void UserKeyboard::type(std::u32string_view text, std::chrono::milliseconds pacing) {
    Connection& c = *connection_;
    auto next = std::chrono::steady_clock::now();
    for (char32_t character : text) {
        const auto stroke = c.layout->find(xkb_utf32_to_keysym(character), 0);
        if (!stroke) continue;
        std::this_thread::sleep_until(next);
        // Counted from the planned time, not from when the thread woke, so delays do not add up. A
        // character missing from the layout is skipped before this and takes up no time.
        next += pacing;
        const std::uint32_t key = stroke->keyCode - 8u;
        const bool shifted = stroke->modifiers & XkbKeyboardLayout::shiftMask;
        // Shift encloses the key, so the compositor has the modifier state before the character's
        // press and until after its release.
        if (shifted) press(EvdevKey::leftShift);
        press(key);
        release(key);
        if (shifted) release(EvdevKey::leftShift);
    }
    sync();
}

// Plans every press and release first, then plays them in order of time, since holds overlap. With
// 15 ms pacing and 40 ms hold, "ab" gives a down at 0, b down at 15, a up at 40 and b up at 55.
// Times follow the index in the text, so a skipped character leaves a gap.
void UserKeyboard::typeHeld(std::u32string_view text, std::chrono::milliseconds pacing,
                            std::chrono::milliseconds hold) {
    Connection& c = *connection_;
    struct KeyEvent {
        std::chrono::microseconds at;
        bool down;
        std::uint32_t key;
    };
    std::vector<KeyEvent> events;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto stroke = c.layout->find(xkb_utf32_to_keysym(text[i]), 0);
        if (!stroke || (stroke->modifiers & XkbKeyboardLayout::shiftMask)) continue;
        const std::chrono::microseconds down = pacing * static_cast<long>(i);
        std::chrono::microseconds up = down + hold;
        // A key must be up before it can go down again, so the release moves to 500 µs before the
        // next press of the same character: in "aa" at 15 ms, from 40 to 14.5 ms. This is why the
        // times are in microseconds.
        const auto again = text.find(text[i], i + 1);
        if (again != std::u32string_view::npos)
            up = std::min(up, std::chrono::microseconds(pacing * static_cast<long>(again)) -
                                  std::chrono::microseconds(500));
        events.push_back({down, true, stroke->keyCode - 8u});
        events.push_back({up, false, stroke->keyCode - 8u});
    }
    // Stable, so that at equal times a press stays ahead of its own release (hold 0), and an
    // earlier key's release ahead of the next key's press.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.at < b.at; });
    const auto start = std::chrono::steady_clock::now();
    for (const KeyEvent& e : events) {
        std::this_thread::sleep_until(start + e.at);
        e.down ? press(e.key) : release(e.key);
        wl_display_flush(c.display);
    }
    sync();
}

void UserKeyboard::sync() {
    wl_display_roundtrip(connection_->display);
}

} // namespace Platform
