#pragma once

#include "platform/event_poster.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

typedef struct _XDisplay Display;

namespace Platform {

class X11Keyboard;
class XkbKeyboardLayout;
class X11PostTags;

// Posts key events with XTEST on a connection of its own. Each press gets exactly the
// modifiers its event asks for: modifier keys the user holds are released around it and
// pressed again after. A character the keymap cannot type goes through an empty key code
// borrowed for it; borrowed keys go back once typing has paused for `remapHold`, which
// leaves the receiving applications time to read the borrowed mapping.
class X11EventPoster final : public EventPoster {
public:
    static constexpr std::chrono::milliseconds remapHold{1000};
    static constexpr std::chrono::milliseconds remapSettle{10};
    // A key the user still holds is never pressed by us (X would drop our press as a
    // repeat of theirs). A character is typed at once through a borrowed key: waiting for
    // the release lets the user's next key land first, again and again with long holds.
    // A plain key (Backspace, a shortcut) waits this long at most for its release.
    static constexpr std::chrono::milliseconds heldKeyWait{300};

    // Null when the display cannot be opened or lacks XTEST.
    static std::unique_ptr<X11EventPoster> open(X11Keyboard& keyboard, X11PostTags& tags);
    ~X11EventPoster() override;

    bool post(const Event& event) override;
    // The check and the press under one server grab: the window manager cannot move the
    // focus between them.
    bool postInto(const Event& event, const WindowFocus& expected) override;

    // Key codes borrowed right now (for tests).
    std::vector<std::uint8_t> borrowedKeyCodes();

private:
    struct Adjustment {
        std::vector<std::uint8_t> released;
        std::vector<std::uint8_t> pressed;
    };
    struct Borrowed {
        std::uint32_t keysym;
        std::chrono::steady_clock::time_point lastUse;
    };

    // The server's key map: a bit per key code, set while the key is down.
    using KeysDown = std::array<char, 32>;

    X11EventPoster(Display* display, X11Keyboard& keyboard, X11PostTags& tags);
    void fake(std::uint8_t keyCode, bool down, std::int64_t tag);
    Adjustment adjust(std::uint8_t wanted, const XkbKeyboardLayout& layout, const KeysDown& keys,
                      std::int64_t tag);
    void undo(const Adjustment& adjustment, std::int64_t tag);
    bool typeText(const std::u16string& text, std::int64_t tag);
    struct Keyboard {
        KeysDown keys;
        std::uint8_t lockedModifiers = 0;
    };
    KeysDown keysDown();
    // The keys down and the locked modifiers, in one round trip.
    Keyboard keyboardNow();
    static bool isDown(const KeysDown& keys, std::uint8_t keyCode);
    // False when the key is still down at the end of the wait. `keys` is read again while
    // waiting.
    bool waitForRelease(std::uint8_t keyCode, KeysDown& keys);
    std::uint8_t borrow(std::uint32_t keysym, const XkbKeyboardLayout& layout);
    void giveBack(bool all);
    void restoreLoop();

    Display* display_;
    X11Keyboard& keyboard_;
    X11PostTags& tags_;
    std::atomic<bool> lost_{false};

    std::mutex mutex_;
    std::map<std::uint8_t, Adjustment> held_; // keys down, with what was changed for them
    // Keys whose press needed other modifiers and went out under postInto's server grab: they
    // were released with it, so their key-up has nothing left to do.
    std::set<std::uint8_t> releasedWithPress_;
    bool serverGrabbed_ = false; // postInto holds the server grab
    std::map<std::uint8_t, Borrowed> borrowed_;
    // When each spare key was last given back. An application may still hold that mapping
    // for a moment, so the spare idle longest is lent first.
    std::map<std::uint8_t, std::chrono::steady_clock::time_point> givenBack_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread restorer_;
};

} // namespace Platform
