/*
 * Sends the user's passed-on keys, single strokes and text typed through a temporary keymap over
 * one virtual keyboard. The user's modifiers and keymap are remembered, because typing can
 * displace them and has to put them back. Each sequence goes out under one lock, so a passed-on
 * key cannot land in its middle. The helpers that send modifiers, upload and flush take no lock,
 * as they are called with it held; the forwarding methods leave the flush to their caller.
 */
#include "platform/wayland/wayland_virtual_keyboard.h"

#include <virtual-keyboard-unstable-v1-client-protocol.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

namespace Platform {

namespace {

// Key codes of our own keymap: one per character typed in one go.
constexpr std::uint32_t firstOwnKey = 9; // X key code; evdev 1
// The keys run from 9 to 208, within the maximum of 255 that the keymap declares.
constexpr std::size_t maxOwnKeys = 200;
constexpr std::size_t ownKeymapsKept = 4;

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days.
std::uint32_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The file holds the text and a terminating NUL, so "abc" takes 4 bytes. The caller owns the
// descriptor returned; -1 means failure, with nothing left open.
int keymapFile(std::string_view text) {
    const int fd = memfd_create("vantrel-keymap", MFD_CLOEXEC);
    if (fd < 0) return -1;
    const std::size_t size = text.size() + 1;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return -1;
    }
    // Shared, so that the bytes reach the file; a private mapping would leave it all zeros for the
    // compositor.
    void* map = mmap(nullptr, size, PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return -1;
    }
    std::memcpy(map, text.data(), text.size());
    static_cast<char*>(map)[text.size()] = '\0';
    munmap(map, size);
    return fd;
}

// A keymap whose keys type exactly `keysyms`, nothing else.
std::string ownKeymap(const std::vector<std::uint32_t>& keysyms) {
    // Keysym 0x61 at index 0 gives "<K0> = 9;" and "key <K0> { [ 0x00000061 ] };". Each key has
    // one level, so Shift does not select another symbol.
    std::string keycodes, symbols;
    char line[96];
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        std::snprintf(line, sizeof line, "<K%zu> = %zu;\n", i, firstOwnKey + i);
        keycodes += line;
        std::snprintf(line, sizeof line, "key <K%zu> { [ 0x%08x ] };\n", i, keysyms[i]);
        symbols += line;
    }
    return "xkb_keymap {\nxkb_keycodes \"vantrel\" { minimum = 8; maximum = 255;\n" + keycodes +
           "};\nxkb_types \"vantrel\" { include \"complete\" };\n"
           "xkb_compat \"vantrel\" { include \"complete\" };\n"
           "xkb_symbols \"vantrel\" {\n" +
           symbols + "};\n};\n";
}

} // namespace

WaylandVirtualKeyboard::WaylandVirtualKeyboard(wl_display* display,
                                               zwp_virtual_keyboard_v1* keyboard)
    : display_(display), keyboard_(keyboard) {}

void WaylandVirtualKeyboard::forwardKey(std::uint32_t time, std::uint32_t key,
                                        std::uint32_t state) {
    std::lock_guard lock(mutex_);
    zwp_virtual_keyboard_v1_key(keyboard_, time, key, state);
}

void WaylandVirtualKeyboard::forwardModifiers(std::uint32_t depressed, std::uint32_t latched,
                                              std::uint32_t locked, std::uint32_t group) {
    std::lock_guard lock(mutex_);
    depressed_ = depressed;
    latched_ = latched;
    locked_ = locked;
    group_ = group;
    sendUserModifiers();
}

bool WaylandVirtualKeyboard::takeSeatKeymap(std::string_view text, int fd, std::uint32_t size) {
    std::lock_guard lock(mutex_);
    if (text == userKeymap_) return false;
    // The seat may announce a keymap uploaded here for typing. Taken as the user's, it would later
    // be restored in place of the real one.
    if (std::find(ownKeymaps_.begin(), ownKeymaps_.end(), text) != ownKeymaps_.end()) return false;
    userKeymap_.assign(text);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    return true;
}

bool WaylandVirtualKeyboard::setUserKeymap(std::string_view text) {
    std::lock_guard lock(mutex_);
    userKeymap_.assign(text);
    return upload(text);
}

void WaylandVirtualKeyboard::stroke(std::uint32_t key, std::uint8_t modifiers) {
    std::lock_guard lock(mutex_);
    const std::uint32_t time = nowMs();
    // Only the low byte, the real modifiers, is compared. If the user holds Shift (0x01) and the
    // stroke wants 0, Shift is lifted for the stroke and sent again after it; locks and group stay
    // as they are.
    const bool own = modifiers != (depressed_ & 0xFF);
    if (own) zwp_virtual_keyboard_v1_modifiers(keyboard_, modifiers, 0, locked_, group_);
    zwp_virtual_keyboard_v1_key(keyboard_, time, key, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(keyboard_, time, key, WL_KEYBOARD_KEY_STATE_RELEASED);
    if (own) sendUserModifiers();
    flush();
}

void WaylandVirtualKeyboard::press(std::uint32_t key) {
    std::lock_guard lock(mutex_);
    zwp_virtual_keyboard_v1_key(keyboard_, nowMs(), key, WL_KEYBOARD_KEY_STATE_PRESSED);
    flush();
}

void WaylandVirtualKeyboard::release(std::uint32_t key) {
    std::lock_guard lock(mutex_);
    zwp_virtual_keyboard_v1_key(keyboard_, nowMs(), key, WL_KEYBOARD_KEY_STATE_RELEASED);
    flush();
}

bool WaylandVirtualKeyboard::typeThroughOwnKeymap(const std::vector<std::uint32_t>& keysyms) {
    if (keysyms.empty() || keysyms.size() > maxOwnKeys) return false;
    std::string keymap = ownKeymap(keysyms);
    std::lock_guard lock(mutex_);
    // Remembered for `takeSeatKeymap` to recognise; a fifth entry pushes out the oldest.
    ownKeymaps_.push_back(keymap);
    if (ownKeymaps_.size() > ownKeymapsKept) ownKeymaps_.erase(ownKeymaps_.begin());
    if (!upload(keymap)) return false;
    // No modifier of the user's may change what our keys type.
    zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
    const std::uint32_t time = nowMs();
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        // The protocol takes evdev codes, 8 below the keymap's: index 0 is 9 + 0 - 8 = 1, index 2
        // is 3.
        const auto key = static_cast<std::uint32_t>(firstOwnKey + i - 8);
        zwp_virtual_keyboard_v1_key(keyboard_, time, key, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_key(keyboard_, time, key, WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    // The keymap goes first, since the modifier masks are read against it. The flush follows even
    // if this upload fails, so the typed keys still go out.
    const bool restored = upload(userKeymap_);
    sendUserModifiers();
    flush();
    return restored;
}

std::uint8_t WaylandVirtualKeyboard::lockedModifiers() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::uint8_t>(locked_ & 0xFF);
}

std::uint32_t WaylandVirtualKeyboard::group() const {
    std::lock_guard lock(mutex_);
    return group_;
}

void WaylandVirtualKeyboard::sendUserModifiers() {
    zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed_, latched_, locked_, group_);
}

bool WaylandVirtualKeyboard::upload(std::string_view text) {
    const int fd = keymapFile(text);
    if (fd < 0) return false;
    // The size counts the NUL that `keymapFile` added.
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(text.size() + 1));
    // libwayland duplicates the descriptor when it queues the request, so this one can be closed
    // before the flush.
    close(fd);
    return true;
}

void WaylandVirtualKeyboard::flush() {
    wl_display_flush(display_);
}

} // namespace Platform
