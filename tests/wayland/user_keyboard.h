#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Platform {

// The user's keyboard in the tests: a persistent virtual keyboard of a client of its own
// (a US keymap), as a physical one would be. With no keyboard the seat gives no focus.
// One thread at a time.
class UserKeyboard {
public:
    UserKeyboard();
    ~UserKeyboard();
    UserKeyboard(const UserKeyboard&) = delete;
    UserKeyboard& operator=(const UserKeyboard&) = delete;

    bool ready() const;
    // Each character as a press and release (with Shift around it where the keymap needs
    // it), `pacing` from press to press.
    void type(std::u32string_view text, std::chrono::milliseconds pacing);
    // As a person types: each key held `hold` (released early when the same key comes again,
    // so holds overlap the next keys as fast typists' do). Shifted characters are skipped.
    void typeHeld(std::u32string_view text, std::chrono::milliseconds pacing,
                  std::chrono::milliseconds hold);
    // Evdev key codes.
    void press(std::uint32_t key);
    void release(std::uint32_t key);
    // Waits until the compositor has taken everything sent.
    void sync();

    struct Connection;

private:
    void modifiers(std::uint32_t depressed);
    std::unique_ptr<Connection> connection_;
};

namespace EvdevKey {
inline constexpr std::uint32_t leftShift = 42;
inline constexpr std::uint32_t leftCtrl = 29;
inline constexpr std::uint32_t a = 30;
inline constexpr std::uint32_t k = 37;
inline constexpr std::uint32_t backspace = 14;
} // namespace EvdevKey

} // namespace Platform
