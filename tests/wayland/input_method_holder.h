#pragma once

#include <memory>

struct wl_display;

namespace Platform {

// Another client of the compositor holding the seat's input method, as IBus or Fcitx5 would:
// a connection of its own, kept until destroyed.
class InputMethodHolder {
public:
    InputMethodHolder();
    ~InputMethodHolder();
    InputMethodHolder(const InputMethodHolder&) = delete;
    InputMethodHolder& operator=(const InputMethodHolder&) = delete;

    // Whether the compositor gave it the input method (no `unavailable`).
    bool holds() const;

    struct Connection;

private:
    std::unique_ptr<Connection> connection_;
};

} // namespace Platform
