#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct wl_display;
struct zwp_virtual_keyboard_v1;

namespace Platform {

// Our one virtual keyboard on the seat: the single channel through which the user's keys
// (passed on by the listener, main thread) and ours (the poster, any thread) reach the
// application, so that their order is the order in which they were sent. It keeps the
// user's modifier state and keymap, so that a key of ours with modifiers of its own, or
// typed through a keymap of our own, leaves the user's as they were.
class WaylandVirtualKeyboard {
public:
    WaylandVirtualKeyboard(wl_display* display, zwp_virtual_keyboard_v1* keyboard);

    // The user's: passed on as they come.
    void forwardKey(std::uint32_t time, std::uint32_t key, std::uint32_t state);
    void forwardModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                          std::uint32_t group);
    // The keymap the compositor handed the grab. True when it is new for our keyboard (and
    // was copied to it); a keymap of our own coming back, or the same again, is not.
    bool takeSeatKeymap(std::string_view text, int fd, std::uint32_t size);
    // Uploads `text` as the user's keymap (before the seat has told us one).
    bool setUserKeymap(std::string_view text);

    // Ours. Each sends at once and flushes. A press with `modifiers` (core bits) holds
    // exactly those (the user's locks kept) and the user's state comes back with its release:
    // the whole stroke goes out in one piece, so no key of the user's falls inside it.
    void stroke(std::uint32_t key, std::uint8_t modifiers);
    void press(std::uint32_t key);
    void release(std::uint32_t key);
    // Types `keysyms` through a keymap of our own (one key each), then puts the user's
    // keymap back.
    bool typeThroughOwnKeymap(const std::vector<std::uint32_t>& keysyms);

    // Sends what waits in the connection.
    void flush();

    // The user's locked core modifiers and group, for finding keys.
    std::uint8_t lockedModifiers() const;
    std::uint32_t group() const;

private:
    void sendUserModifiers();
    bool upload(std::string_view text);

    wl_display* display_;
    zwp_virtual_keyboard_v1* keyboard_;
    mutable std::mutex mutex_;
    std::uint32_t depressed_ = 0, latched_ = 0, locked_ = 0, group_ = 0;
    std::string userKeymap_;
    // Keymaps of our own uploaded lately: the compositor hands them to the grab too.
    std::vector<std::string> ownKeymaps_;
};

} // namespace Platform
