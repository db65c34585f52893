#pragma once

#include "core/engine/input_event.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace Bridge {

// What the tap reported, in the order the system took it: the user's input events, the
// return of our own key presses and the moments an application took our pasted text. An expansion
// reads it to learn where the user's keys landed among ours. Main thread only, but for keepFrom();
// it keeps what the work queue may still read.
class TapLog {
public:
    // Only while the work queue is stuck: an expansion far behind, amid its own and earlier
    // corrections, reads tens of thousands of entries.
    static constexpr std::size_t capacity = std::size_t{1} << 16;

    enum class Source { user, ourKey, ourKeyDropped, ourPaste };
    struct Entry {
        std::uint64_t number;
        Source source;
        Core::InputEvent event; // the user's only
    };

    // The entry's number, counting from 1.
    std::uint64_t addUser(const Core::InputEvent& event);
    std::uint64_t addOurKey();
    std::uint64_t addOurKeyDropped();
    std::uint64_t addOurPaste();
    // Any thread: entries below `number` will not be read again (the work queue is past them).
    void keepFrom(std::uint64_t number) { keepFrom_.store(number, std::memory_order_relaxed); }
    // Any thread: how many of our key presses came back or were dropped, and the number of
    // the last such entry.
    std::uint64_t echoes() const { return echoes_.load(std::memory_order_acquire); }
    std::uint64_t lastEcho() const { return lastEcho_.load(std::memory_order_relaxed); }
    // The number the next entry will get.
    std::uint64_t next() const { return first_ + entries_.size(); }
    // True while every entry from `number` on is still kept.
    bool holdsFrom(std::uint64_t number) const { return number >= first_; }
    // The entries numbered `from` and above that are still kept.
    std::vector<Entry> from(std::uint64_t number) const;
    // The user's characters logged after entry `number`, in order, when nothing else came
    // after it (no key of ours, no paste, no key that may move the caret) and every entry
    // since is still kept; nothing otherwise.
    std::optional<std::string> charactersAfter(std::uint64_t number) const;

private:
    std::uint64_t add(Entry entry);
    std::uint64_t addEcho(Source source);

    std::atomic<std::uint64_t> keepFrom_{1};
    std::atomic<std::uint64_t> echoes_{0};
    std::atomic<std::uint64_t> lastEcho_{0};
    std::uint64_t first_ = 1;
    std::deque<Entry> entries_;
};

} // namespace Bridge
