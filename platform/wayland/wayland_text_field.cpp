/*
 * Carries out one text replacement at a time through the input method. `replace` stores the
 * request and starts a timer, each `done` makes the pending field state current and may move the
 * phase on, `commit` sends the edit, and `finish` ends it on success, timeout or loss of the
 * field. Keys held meanwhile are passed on by `finish` before the answer is given.
 */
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

void WaylandTextField::replace(std::string before, std::string text, Finished finished) {
    // A refusal is posted to the loop, whereas an accepted request that changes nothing can be
    // answered inside this call.
    if (phase_ != Phase::idle || !inputMethod_ || !takesText()) {
        loop_.post([finished = std::move(finished)] { finished(Answer::unchanged); });
        return;
    }
    replacement_.emplace(std::move(before), std::move(text));
    finished_ = std::move(finished);
    phase_ = Phase::awaitingTrigger;
    // Started before `commit`, which may finish at once and cancel it; the other way round a timer
    // would stay armed with nothing to end.
    settleWithin(settleLimit);
    if (replacement_->canGo(current_.surrounding)) commit();
}

void WaylandTextField::settleWithin(std::chrono::milliseconds limit) {
    *timer_ = loop_.addTimeout(limit, [this] {
        finish(phase_ == Phase::awaitingReplacement ? Answer::unconfirmed : Answer::unchanged);
    });
}

void WaylandTextField::holdKey(std::uint32_t time, std::uint32_t key, std::uint32_t state) {
    held_.push_back({true, time, key, state, 0});
}

void WaylandTextField::holdModifiers(std::uint32_t depressed, std::uint32_t latched,
                                     std::uint32_t locked, std::uint32_t group) {
    held_.push_back({false, depressed, latched, locked, group});
}

void WaylandTextField::surroundingText(const char* text, std::uint32_t cursor) {
    pending_.surrounding.text = text ? text : "";
    pending_.surrounding.cursor = cursor;
}

void WaylandTextField::done() {
    // Counted when idle too: the protocol wants the number of `done` events received as the serial
    // of each commit.
    ++doneCount_;
    const bool wasActive = current_.active;
    // Copied, not moved: what the next round of events leaves out keeps its last value.
    current_ = pending_;
    secret_ = current_.active && (current_.purpose == ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_PASSWORD ||
                                  current_.purpose == ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_PIN);
    if (phase_ == Phase::idle) return;
    // The field went away: what went out may have reached it all the same.
    if (wasActive && !current_.active)
        return finish(phase_ == Phase::awaitingReplacement ? Answer::unconfirmed
                                                           : Answer::unchanged);
    if (phase_ == Phase::awaitingTrigger && replacement_->canGo(current_.surrounding))
        return commit();
    if (phase_ == Phase::awaitingReplacement && replacement_->shows(current_.surrounding))
        finish(Answer::shown);
}

void WaylandTextField::commit() {
    if (replacement_->changesNothing()) return finish(Answer::shown);
    zwp_input_method_v2_delete_surrounding_text(inputMethod_, replacement_->deleteLength(), 0);
    zwp_input_method_v2_commit_string(inputMethod_, replacement_->text().c_str());
    zwp_input_method_v2_commit(inputMethod_, doneCount_);
    // Sent now: nothing else may come from the compositor to flush it with.
    keyboard_.flush();
    replacement_->wentOut(current_.surrounding);
    phase_ = Phase::awaitingReplacement;
    // The wait starts over, so a replacement may take up to 500 + 500 ms.
    settleWithin(settleLimit);
}

void WaylandTextField::finish(Answer answer) {
    timer_->cancel();
    phase_ = Phase::idle;
    replacement_.reset();
    for (const Held& h : held_) {
        if (h.isKey)
            keyboard_.forwardKey(h.a, h.b, h.c);
        else
            keyboard_.forwardModifiers(h.a, h.b, h.c, h.d);
    }
    held_.clear();
    keyboard_.flush();
    // Emptied before the call, with the phase already idle, so the callback may start another
    // replacement without its own callback being wiped.
    if (Finished finished = std::exchange(finished_, {})) finished(answer);
}

} // namespace Platform
