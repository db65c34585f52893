#pragma once

#include "platform/subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

class DesktopBus;

// Fcitx5's state through its controller on the session bus (org.fcitx.Fcitx5, State():
// 2 = an input method is active, 1 = a keyboard layout, 0 = no input context). Fcitx5
// announces no change, so the owner asks again with refresh() when the focus or the window
// changes and before each expansion. Nothing is asked while Fcitx5 is not running. Main
// thread only.
class FcitxInputMethod {
public:
    explicit FcitxInputMethod(DesktopBus& bus);
    ~FcitxInputMethod();
    FcitxInputMethod(const FcitxInputMethod&) = delete;
    FcitxInputMethod& operator=(const FcitxInputMethod&) = delete;

    bool inputMethodActive() const { return active_; }
    // Reads the state again (at most 0.1 s), notifying when it changed.
    void refresh();
    // Calls `handler` after each change of whether an input method is active.
    Subscription observe(std::function<void()> handler);

private:
    void setActive(bool active);

    DesktopBus& bus_;
    std::optional<std::string> owner_;
    bool active_ = false;
    Subscription watch_;
    std::map<std::uint64_t, std::function<void()>> handlers_;
    std::uint64_t nextHandler_ = 1;
};

} // namespace Platform
