/*
 * Tells whether the focused element takes direct text, and plays a replacement as a delayed edit.
 * A request notes the focused element and holds the user's keys; a clock callback then edits, lets
 * the keys go and posts the answer to the main loop.
 */
#include "platform/sim/sim_text_field.h"

namespace Platform {

bool SimTextField::takesText() const {
    const std::optional<SimElementId> focused = desktop_.focusedElementId();
    return focused && desktop_.takesDirectText(*focused);
}

void SimTextField::replace(std::string before, std::string text, Finished finished) {
    ++requests_;
    const std::optional<SimElementId> element = desktop_.focusedElementId();
    desktop_.holdKeys();
    // failing_ and unconfirmed_ are read when the callback runs, not when the request is made.
    clock_.at(clock_.now() + latency_.load(), [this, element, before = std::move(before),
                                               text = std::move(text),
                                               finished = std::move(finished)] {
        // The field that was asked, still focused, and the text before its caret as expected.
        const bool replaced = !failing_ && element && desktop_.focusedElementId() == element &&
                              desktop_.replaceAtEnd(*element, before, text);
        // Runs after a failed edit too, or the keys would stay held.
        desktop_.releaseHeldKeys();
        const Answer answer = !replaced      ? Answer::unchanged
                              : unconfirmed_ ? Answer::unconfirmed
                                             : Answer::shown;
        loop_.post([finished, answer] { finished(answer); });
    });
}

} // namespace Platform
