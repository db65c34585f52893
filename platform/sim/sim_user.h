#pragma once

#include "platform/sim/sim_desktop.h"

#include <string_view>

namespace Platform {

// A scripted person at the simulated desktop. Everything goes through the input stream as
// hardware events, so taps see exactly what the applications see.
class SimUser {
public:
    explicit SimUser(SimDesktop& desktop, SimPasteboard& pasteboard)
        : desktop_(desktop), pasteboard_(pasteboard) {}

    // Types each character with the key (and Shift/Option) that gives it in the current
    // layout. Throws std::invalid_argument for a character the layout cannot type.
    void type(std::string_view text);
    // One key press: the modifiers go down (flags changed), the key goes down and up, the
    // modifiers come up.
    void press(std::uint16_t keyCode, EventFlags modifiers = EventFlag::none);
    void pressBackspace(int times = 1);
    // A modifier pressed and released alone.
    void tapModifier(EventFlags modifier);
    // A mouse click on the element: its application comes to the front, the element gets
    // focus.
    void click(SimElementId element);
    void switchTo(std::int32_t pid);
    void copy(std::vector<PasteboardItem> items);
    void copyText(std::string_view text);

private:
    SimDesktop& desktop_;
    SimPasteboard& pasteboard_;
};

} // namespace Platform
