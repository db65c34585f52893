#pragma once

#include "core/engine/input_event.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace App {

// What the tap reported, in the order the system took it: the user's input events, the
// return of our own key presses and the moments an application took our pasted text. An expansion
// reads it to learn where the user's keys landed among ours. Main thread only; recent entries only.
class TapLog {
public:
    static constexpr std::size_t capacity = 4096;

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
    // The number the next entry will get.
    std::uint64_t next() const { return first_ + entries_.size(); }
    // True while every entry from `number` on is still kept.
    bool holdsFrom(std::uint64_t number) const { return number >= first_; }
    // The entries numbered `from` and above that are still kept.
    std::vector<Entry> from(std::uint64_t number) const;

private:
    std::uint64_t add(Entry entry);

    std::uint64_t first_ = 1;
    std::deque<Entry> entries_;
};

} // namespace App
