/*
 * Pairs posted requests with the events later observed for them, through a bounded first-in,
 * first-out queue under one mutex.
 */
#include "platform/x11/x11_post_tags.h"

namespace Platform {

void X11PostTags::noteRequest(std::uint8_t type, std::uint8_t detail, std::int64_t tag) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= capacity) entries_.pop_front();
    entries_.push_back({type, detail, tag});
}

// With A, B and C queued, claiming B discards A, returns B's tag and leaves C; a claim that
// matches nothing empties the queue.
std::optional<std::int64_t> X11PostTags::claim(std::uint8_t type, std::uint8_t detail) {
    std::lock_guard lock(mutex_);
    while (!entries_.empty()) {
        Entry entry = entries_.front();
        entries_.pop_front();
        if (entry.type == type && entry.detail == detail) return entry.tag;
    }
    return std::nullopt;
}

} // namespace Platform
