#include "platform/x11/x11_event_poster.h"

#include "platform/utf16.h"
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_event_translation.h"
#include "platform/x11/x11_keyboard.h"
#include "platform/x11/x11_post_tags.h"
#include "platform/x11/x11_window_info.h"
#include "platform/xkb/xkb_key_codes.h"
#include "platform/xkb/xkb_keyboard_layout.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// The header names a member `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon.h>

namespace Platform {

namespace {

constexpr std::uint8_t keyPressType = 2;
constexpr std::uint8_t keyReleaseType = 3;

using L = XkbKeyboardLayout;
// Modifiers that change what a press means; the locks are left as the user set them.
constexpr std::uint8_t heldModifiers =
    L::shiftMask | L::controlMask | L::mod1Mask | L::mod4Mask | L::mod5Mask;

std::uint32_t keysymFor(char32_t c) {
    if (c == U'\n' || c == U'\r') return XKB_KEY_Return;
    if (c == U'\t') return XKB_KEY_Tab;
    return xkb_utf32_to_keysym(c);
}

} // namespace

std::unique_ptr<X11EventPoster> X11EventPoster::open(X11Keyboard& keyboard, X11PostTags& tags) {
    X11Errors::install();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11EventPoster>(new X11EventPoster(display, keyboard, tags));
}

X11EventPoster::X11EventPoster(Display* display, X11Keyboard& keyboard, X11PostTags& tags)
    : display_(display), keyboard_(keyboard), tags_(tags) {
    X11Errors::survive(display_, "event poster", &lost_);
    // The server answers XKB requests only once the client has announced it uses XKB;
    // keyboardNow() asks through XCB, which does not.
    int major = XkbMajorVersion, minor = XkbMinorVersion;
    XkbUseExtension(display_, &major, &minor);
    // The taps know our requests by the connection's resource id base.
    tags_.setPosterIdBase(xcb_get_setup(XGetXCBConnection(display_))->resource_id_base);
    restorer_ = std::thread([this] { restoreLoop(); });
}

X11EventPoster::~X11EventPoster() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    restorer_.join();
    {
        std::lock_guard lock(mutex_);
        // Keys we left down (a key-down without its key-up) must not stay stuck.
        for (const auto& [key, adjustment] : held_) {
            fake(key, false, 0);
            undo(adjustment, 0);
        }
        held_.clear();
        giveBack(true);
    }
    tags_.setPosterIdBase(0);
    XCloseDisplay(display_);
}

void X11EventPoster::fake(std::uint8_t keyCode, bool down, std::int64_t tag) {
    tags_.noteRequest(down ? keyPressType : keyReleaseType, keyCode, tag);
    XTestFakeKeyEvent(display_, keyCode, down ? True : False, CurrentTime);
}

X11EventPoster::Adjustment X11EventPoster::adjust(std::uint8_t wanted,
                                                  const XkbKeyboardLayout& layout,
                                                  const KeysDown& keys, std::int64_t tag) {
    Adjustment adjustment;
    std::uint8_t kept = 0;
    for (int key = 8; key < 256; ++key) {
        if (!(keys[key / 8] & (1 << (key % 8)))) continue;
        const std::uint8_t mask =
            layout.modifierMask(static_cast<std::uint8_t>(key)) & heldModifiers;
        if (mask == 0) continue;
        if (mask & ~wanted) {
            fake(static_cast<std::uint8_t>(key), false, tag);
            adjustment.released.push_back(static_cast<std::uint8_t>(key));
        } else {
            kept |= mask;
        }
    }
    for (std::uint8_t bit : {L::shiftMask, L::controlMask, L::mod1Mask, L::mod5Mask}) {
        if (!(wanted & bit) || (kept & bit)) continue;
        if (auto key = layout.modifierKey(bit)) {
            fake(key, true, tag);
            adjustment.pressed.push_back(key);
        }
    }
    return adjustment;
}

X11EventPoster::KeysDown X11EventPoster::keysDown() {
    KeysDown keys{};
    XQueryKeymap(display_, keys.data());
    return keys;
}

bool X11EventPoster::isDown(const KeysDown& keys, std::uint8_t keyCode) {
    return (keys[keyCode / 8] & (1 << (keyCode % 8))) != 0;
}

bool X11EventPoster::waitForRelease(std::uint8_t keyCode, KeysDown& keys) {
    const auto deadline = std::chrono::steady_clock::now() + heldKeyWait;
    while (!lost_ && isDown(keys, keyCode)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        keys = keysDown();
    }
    return true;
}

void X11EventPoster::undo(const Adjustment& adjustment, std::int64_t tag) {
    for (auto key : adjustment.pressed)
        fake(key, false, tag);
    for (auto key : adjustment.released)
        fake(key, true, tag);
}

bool X11EventPoster::post(const Event& event) {
    if (lost_) return false;
    const bool down = event.type() == EventType::keyDown;
    if (!down && event.type() != EventType::keyUp) return false;
    auto layout = keyboard_.layout();
    if (!layout) return false;
    const std::int64_t tag = event.integerField(EventField::eventSourceUserData);
    std::lock_guard lock(mutex_);
    if (!event.unicodeString().empty()) {
        // The whole character is typed with the key-down; its key-up has nothing left to do.
        if (!down) return true;
        return typeText(event.unicodeString(), tag);
    }
    const std::uint8_t key = XkbKeyCodes::xkbKeyCode(event.keyCode());
    if (key == 0) return false;
    if (down) {
        if (held_.count(key)) return false; // already down: X would take it as a repeat
        releasedWithPress_.erase(key);
        KeysDown keys = keysDown();
        waitForRelease(key, keys); // the user's: a press now would be lost
        auto adjustment =
            adjust(X11EventTranslation::modifiersOf(event.flags()), *layout, keys, tag);
        fake(key, true, tag);
        const bool modified = !adjustment.released.empty() || !adjustment.pressed.empty();
        if (modified && serverGrabbed_) {
            // The grab ends before our key-up could follow, and a key of the user's that the
            // server held back meanwhile goes in first: with our Ctrl down it would be a
            // shortcut. The whole stroke goes out under the grab instead.
            fake(key, false, tag);
            undo(adjustment, tag);
            releasedWithPress_.insert(key);
            return !lost_;
        }
        held_.emplace(key, std::move(adjustment));
        // Sent with the key-up: a key of the user's taken while our Ctrl is down would be
        // a shortcut (Ctrl+A and the next key replace the whole text). A plain press goes
        // out at once; the key-up's round trip confirms both.
        if (!modified) XFlush(display_);
        return !lost_;
    } else {
        if (releasedWithPress_.erase(key) > 0) {
            XSync(display_, False);
            return !lost_;
        }
        fake(key, false, tag);
        auto it = held_.find(key);
        if (it != held_.end()) {
            undo(it->second, tag);
            held_.erase(it);
        }
    }
    XSync(display_, False);
    return !lost_;
}

bool X11EventPoster::postInto(const Event& event, const WindowFocus& expected) {
    if (event.type() != EventType::keyDown) return post(event);
    bool same = false;
    {
        std::lock_guard lock(mutex_);
        if (lost_) return false;
        XGrabServer(display_);
        same = X11WindowInfo::windowFocus(display_) == expected;
        serverGrabbed_ = true;
    }
    const bool taken = same && post(event);
    std::lock_guard lock(mutex_);
    serverGrabbed_ = false;
    XUngrabServer(display_);
    XFlush(display_);
    return taken;
}

X11EventPoster::Keyboard X11EventPoster::keyboardNow() {
    xcb_connection_t* connection = XGetXCBConnection(display_);
    const auto state = xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD);
    const auto keymap = xcb_query_keymap(connection);
    Keyboard now{};
    if (auto* reply = xcb_xkb_get_state_reply(connection, state, nullptr)) {
        now.lockedModifiers = reply->lockedMods;
        std::free(reply);
    }
    if (auto* reply = xcb_query_keymap_reply(connection, keymap, nullptr)) {
        std::memcpy(now.keys.data(), reply->keys, now.keys.size());
        std::free(reply);
    }
    return now;
}

bool X11EventPoster::typeText(const std::u16string& text, std::int64_t tag) {
    auto layout = keyboard_.layout();
    bool typed = true;
    for (char32_t c : scalarsOf(text)) {
        Keyboard now = keyboardNow();
        const std::uint8_t locked = now.lockedModifiers & (L::lockMask | L::mod2Mask);
        const std::uint32_t keysym = keysymFor(c);
        auto stroke = layout->find(keysym, locked);
        // A level reached through a modifier no key sets cannot be typed that way.
        if (stroke && (stroke->modifiers & L::mod5Mask) && layout->modifierKey(L::mod5Mask) == 0)
            stroke.reset();
        if (!stroke) {
            const std::uint8_t key = borrow(keysym, *layout);
            if (key == 0) {
                typed = false;
                continue;
            }
            stroke = XkbKeyboardLayout::KeyStroke{key, 0};
            now.keys = keysDown(); // borrowing took a while
        }
        if (isDown(now.keys, stroke->keyCode)) {
            if (const std::uint8_t spare = borrow(keysym, *layout); spare != 0)
                stroke = XkbKeyboardLayout::KeyStroke{spare, 0};
        }
        auto adjustment = adjust(stroke->modifiers, *layout, now.keys, tag);
        fake(stroke->keyCode, true, tag);
        fake(stroke->keyCode, false, tag);
        undo(adjustment, tag);
    }
    XSync(display_, False);
    return typed && !lost_;
}

std::uint8_t X11EventPoster::borrow(std::uint32_t keysym, const XkbKeyboardLayout& layout) {
    if (keysym == XKB_KEY_NoSymbol) return 0;
    const auto now = std::chrono::steady_clock::now();
    for (auto& [key, entry] : borrowed_) {
        if (entry.keysym != keysym) continue;
        entry.lastUse = now;
        keyboard_.deferReloads(remapHold * 2);
        return key;
    }
    std::uint8_t key = 0;
    std::optional<std::chrono::steady_clock::time_point> keyReturned;
    for (auto candidate : layout.emptyKeyCodes()) {
        if (borrowed_.count(candidate)) continue;
        const auto returned = givenBack_.find(candidate);
        if (returned == givenBack_.end()) {
            key = candidate; // never lent
            break;
        }
        if (key == 0 || returned->second < *keyReturned) {
            key = candidate;
            keyReturned = returned->second;
        }
    }
    if (key == 0) {
        // Every spare key is lent: take back the one idle longest.
        for (const auto& [candidate, entry] : borrowed_)
            if (key == 0 || entry.lastUse < borrowed_[key].lastUse) key = candidate;
    }
    if (key == 0) return 0;
    keyboard_.deferReloads(remapHold * 2);
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(display_, key, 2, syms, 1);
    XSync(display_, False);
    // Clients read the new mapping when they handle its MappingNotify; a head start keeps
    // a busy client from meeting the key first.
    std::this_thread::sleep_for(remapSettle);
    borrowed_[key] = Borrowed{keysym, now};
    wake_.notify_all();
    return key;
}

void X11EventPoster::giveBack(bool all) {
    const auto now = std::chrono::steady_clock::now();
    bool changed = false;
    for (auto it = borrowed_.begin(); it != borrowed_.end();) {
        if (!all && now - it->second.lastUse < remapHold) {
            ++it;
            continue;
        }
        KeySym none = NoSymbol;
        if (!lost_) XChangeKeyboardMapping(display_, it->first, 1, &none, 1);
        givenBack_[it->first] = now;
        it = borrowed_.erase(it);
        changed = true;
    }
    if (changed && !lost_) XSync(display_, False);
}

void X11EventPoster::restoreLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (borrowed_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto earliest = std::chrono::steady_clock::time_point::max();
        for (const auto& [key, entry] : borrowed_)
            earliest = std::min(earliest, entry.lastUse + remapHold);
        wake_.wait_until(lock, earliest);
        if (!stopping_) giveBack(false);
    }
}

std::vector<std::uint8_t> X11EventPoster::borrowedKeyCodes() {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> out;
    for (const auto& [key, entry] : borrowed_)
        out.push_back(key);
    return out;
}

} // namespace Platform
