/*
 * Keeps a numbered log in a deque whose front entry has the number first_, so an entry's position
 * is its number minus first_. Adding drops old entries first; from() and charactersAfter() read
 * what is left. Our own keys also update atomic counters that other threads can poll.
 */
#include "bridge/tap_log.h"

namespace Bridge {

std::uint64_t TapLog::add(Entry entry) {
    const std::uint64_t keep = keepFrom_.load(std::memory_order_relaxed);
    // Each pop moves first_ on, so numbers stay put: with entries 1 to 5 and keep 4, entries 1 to
    // 3 go and the new one gets 6.
    while (!entries_.empty() && (entries_.size() >= capacity || first_ < keep)) {
        entries_.pop_front();
        ++first_;
    }
    entry.number = next();
    entries_.push_back(std::move(entry));
    return entry.number;
}

std::uint64_t TapLog::addUser(const Core::InputEvent& event) {
    return add({0, Source::user, event});
}

std::uint64_t TapLog::addEcho(Source source) {
    const std::uint64_t number = add({0, source, Core::InputEvent::reset()});
    // Stored before the count is released, so a thread that sees the new count through echoes()
    // also sees this number or a later one.
    lastEcho_.store(number, std::memory_order_relaxed);
    echoes_.store(echoes_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return number;
}

std::uint64_t TapLog::addOurKey() {
    return addEcho(Source::ourKey);
}

std::uint64_t TapLog::addOurKeyDropped() {
    return addEcho(Source::ourKeyDropped);
}

std::uint64_t TapLog::addOurPaste() {
    return add({0, Source::ourPaste, Core::InputEvent::reset()});
}

std::vector<TapLog::Entry> TapLog::from(std::uint64_t number) const {
    if (number < first_) number = first_;
    if (number >= next()) return {};
    return {entries_.begin() + static_cast<std::ptrdiff_t>(number - first_), entries_.end()};
}

std::optional<std::string> TapLog::charactersAfter(std::uint64_t number) const {
    // When `number` is the latest entry, the range is empty and the result is an empty string, not
    // nullopt.
    if (!holdsFrom(number + 1)) return std::nullopt;
    std::string characters;
    for (auto e = entries_.begin() + static_cast<std::ptrdiff_t>(number + 1 - first_);
         e != entries_.end(); ++e) {
        if (e->source != Source::user || e->event.kind() != Core::InputEvent::Kind::character)
            return std::nullopt;
        characters += e->event.text();
    }
    return characters;
}

} // namespace Bridge
