#pragma once

#include "platform/input_sources.h"
#include "platform/xkb/xkb_keyboard_layout.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

struct xcb_connection_t;
struct xkb_context;

namespace Platform {

class GLibMainLoop;

// The core keyboard's layout, followed through XKB events on a connection of its own.
// Remaps come in storms (a client typing a character through a borrowed key remaps it and
// back), so reloads wait for a short quiet spell, and a reload that ends where it began
// notifies nobody.
class X11Keyboard final : public InputSources {
public:
    static constexpr std::chrono::milliseconds quietSpell{60};
    static constexpr std::chrono::milliseconds longestDelay{500};

    // Null when the display cannot be opened or lacks XKB. Main thread only.
    static std::unique_ptr<X11Keyboard> open(GLibMainLoop& loop);
    ~X11Keyboard() override;

    std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() override;
    std::optional<InputSourceType> currentInputSourceType() override;
    Subscription observeSelectionChanges(std::function<void()> handler) override;

    // The layout in force now; any thread.
    std::shared_ptr<const XkbKeyboardLayout> layout() const;
    // Reloads at once (main thread), notifying if the layout changed.
    void reload();
    // Holds reloads back for `duration` from now: the poster's borrowed keys go back then,
    // and a layout seen in between would be a passing one. Any thread.
    void deferReloads(std::chrono::milliseconds duration);

private:
    X11Keyboard(GLibMainLoop& loop, xcb_connection_t* connection, xkb_context* context,
                std::int32_t device, std::uint8_t firstEvent);
    void dispatch();
    void handle(const std::uint8_t* event);
    void scheduleReload();
    void reloadWhenQuiet();
    std::shared_ptr<const XkbKeyboardLayout> load();

    GLibMainLoop& loop_;
    xcb_connection_t* connection_;
    xkb_context* context_;
    const std::int32_t device_;
    const std::uint8_t firstEvent_;
    bool lost_ = false;
    Subscription watch_;
    Subscription timer_;
    std::chrono::steady_clock::time_point firstPending_{};
    std::chrono::steady_clock::time_point lastPending_{};
    void* heldEvent_ = nullptr;
    std::atomic<std::int64_t> deferredUntil_{0}; // steady clock, nanoseconds

    mutable std::mutex mutex_;
    std::shared_ptr<const XkbKeyboardLayout> layout_;

    std::map<std::uint64_t, std::function<void()>> handlers_;
    std::uint64_t nextHandler_ = 1;
};

} // namespace Platform
