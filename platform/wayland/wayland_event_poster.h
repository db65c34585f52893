#pragma once

#include "platform/event_poster.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace Platform {

class WaylandKeyListener;

// Types through the listener's virtual keyboard, the channel the user's keys take too. Each
// key goes out as one stroke with its key-up, with exactly the modifiers its event asks for
// and the user's put back after it; a character the user's layout lacks goes through a
// keymap of our own for that moment, and the user's keymap comes back right after. The
// compositor does not report these keys back to the listener. Any thread.
class WaylandEventPoster final : public EventPoster {
public:
    explicit WaylandEventPoster(WaylandKeyListener& listener) : listener_(listener) {}

    bool post(const Event& event) override;

private:
    bool typeText(const std::u16string& text);

    WaylandKeyListener& listener_;
    std::mutex mutex_;
    // Key-downs waiting for their key-up, with the modifiers asked for.
    std::map<std::uint32_t, std::uint8_t> pending_;
};

} // namespace Platform
