#include "platform/wayland/wayland_text_field.h"

#include "platform/glib/glib_main_loop.h"
#include "platform/subscription.h"
#include "platform/wayland/wayland_virtual_keyboard.h"

#include <input-method-unstable-v2-client-protocol.h>
#include <text-input-unstable-v3-client-protocol.h>

#include <utility>

namespace Platform {

WaylandTextField::WaylandTextField(GLibMainLoop& loop, WaylandVirtualKeyboard& keyboard)
    : loop_(loop), keyboard_(keyboard), timer_(std::make_unique<Subscription>()) {
    held_.reserve(256);
}

WaylandTextField::~WaylandTextField() = default;

bool WaylandTextField::takesText() const {
    return current_.active && !secret_;
}

void WaylandTextField::replace(std::string trigger, std::string text, Finished finished) {
    if (phase_ != Phase::idle || !inputMethod_ || !takesText()) {
        loop_.post([finished = std::move(finished)] { finished(false); });
        return;
    }
    trigger_ = std::move(trigger);
    text_ = std::move(text);
    finished_ = std::move(finished);
    phase_ = Phase::awaitingTrigger;
    *timer_ = loop_.addTimeout(settleLimit, [this] {
        // The commit went out: its text is there or on its way; the keys go after it.
        finish(phase_ == Phase::awaitingReplacement);
    });
    if (beforeCaretEndsWith(trigger_)) commit();
}

void WaylandTextField::holdKey(std::uint32_t time, std::uint32_t key, std::uint32_t state) {
    held_.push_back({true, time, key, state, 0});
}

void WaylandTextField::holdModifiers(std::uint32_t depressed, std::uint32_t latched,
                                     std::uint32_t locked, std::uint32_t group) {
    held_.push_back({false, depressed, latched, locked, group});
}

void WaylandTextField::surroundingText(const char* text, std::uint32_t cursor) {
    pending_.text = text;
    pending_.cursor = cursor;
}

void WaylandTextField::done() {
    ++doneCount_;
    const bool wasActive = current_.active;
    current_ = pending_;
    secret_ = current_.active && (current_.purpose == ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_PASSWORD ||
                                  current_.purpose == ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_PIN);
    if (phase_ == Phase::idle) return;
    if (wasActive && !current_.active) return finish(false);
    if (phase_ == Phase::awaitingTrigger && beforeCaretEndsWith(trigger_)) return commit();
    if (phase_ == Phase::awaitingReplacement && beforeCaretEndsWith(text_)) finish(true);
}

bool WaylandTextField::beforeCaretEndsWith(const std::string& tail) const {
    if (current_.cursor > current_.text.size()) return false;
    const std::string_view before(current_.text.data(), current_.cursor);
    return before.size() >= tail.size() && before.substr(before.size() - tail.size()) == tail;
}

void WaylandTextField::commit() {
    zwp_input_method_v2_delete_surrounding_text(inputMethod_,
                                                static_cast<std::uint32_t>(trigger_.size()), 0);
    zwp_input_method_v2_commit_string(inputMethod_, text_.c_str());
    zwp_input_method_v2_commit(inputMethod_, doneCount_);
    phase_ = Phase::awaitingReplacement;
}

void WaylandTextField::finish(bool replaced) {
    timer_->cancel();
    phase_ = Phase::idle;
    for (const Held& h : held_) {
        if (h.isKey)
            keyboard_.forwardKey(h.a, h.b, h.c);
        else
            keyboard_.forwardModifiers(h.a, h.b, h.c, h.d);
    }
    held_.clear();
    keyboard_.flush();
    if (Finished finished = std::exchange(finished_, {})) finished(replaced);
}

} // namespace Platform
