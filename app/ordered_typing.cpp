/*
 * Turns the text after a trigger into the wanted text by posting key presses and checking, from
 * the tap's log, what really landed. begin() comes first, as it fixes where our entries can start.
 * settle() then alternates landed(), which rebuilds the text through read() and replay(), with
 * post(), which sends the difference. Log entries do not say which key came back, so replay()
 * matches them with keys_ and pastes_ by position, and both must grow in posting order.
 */
#include "app/ordered_typing.h"

#include "bridge/synthetic_events.h"

namespace App {

using Core::FieldTail;

OrderedTyping::OrderedTyping(Platform::MainLoop& loop, Platform::EventPoster& poster,
                             Platform::Clock& clock, const TapLog& log, std::uint64_t triggerEnd,
                             std::size_t triggerLength)
    : loop_(loop), poster_(poster), clock_(clock), log_(log), triggerEnd_(triggerEnd),
      triggerLength_(triggerLength) {}

bool OrderedTyping::begin() {
    std::vector<TapLog::Entry> entries;
    // Taken before anything is posted, so the echo of our first key cannot be numbered below it;
    // replay() skips key entries that are.
    if (!loop_.callSync([&] { firstOurs_ = log_.next(); }) || !read(entries)) return false;
    for (const TapLog::Entry& e : entries)
        if (e.source == TapLog::Source::user && e.event.kind() != Core::InputEvent::Kind::character)
            return false;
    return true;
}

std::optional<FieldTail> OrderedTyping::landed() {
    const auto keysDeadline = clock_.now() + echoWait;
    std::optional<std::chrono::microseconds> fetchDeadline;
    for (;;) {
        std::vector<TapLog::Entry> entries;
        if (!read(entries)) return std::nullopt;
        std::optional<Replayed> replayed = replay(entries, pasteAtShortcut_);
        if (!replayed) return std::nullopt;
        const auto now = clock_.now();
        if (replayed->keys < keys_.size()) {
            if (now >= keysDeadline) return std::nullopt;
        } else if (replayed->pastes >= pastes_.size()) {
            return std::move(replayed->tail);
        } else if (!fetchDeadline) {
            // The wait for a fetch starts once the last key is seen back, not when the shortcut
            // was posted: keys back at 5 ms with fetchWait give the application until 205 ms.
            fetchDeadline = now + (pasteUnfetched_ ? busyFetchWait : fetchWait);
        } else if (now >= *fetchDeadline) {
            pasteAtShortcut_ = true;
            // The same entries were just replayed without meeting a caret key, so this replay has
            // a value too.
            return std::move(replay(entries, true)->tail);
        }
        clock_.sleepFor(std::chrono::milliseconds(1));
    }
}

std::optional<OrderedTyping::Replayed>
OrderedTyping::replay(const std::vector<TapLog::Entry>& entries, bool pasteAtShortcut) {
    using Source = TapLog::Source;
    Replayed r{FieldTail(triggerLength_)};
    std::size_t awaited = 0; // pastes whose shortcut came back but whose text has not landed
    const auto paste = [&] { r.tail.ours({FieldTail::OurKey::Kind::paste, pastes_[r.pastes++]}); };
    for (const TapLog::Entry& e : entries) {
        switch (e.source) {
        case Source::ourKey:
            if (e.number < firstOurs_ || r.keys >= keys_.size()) break;
            // With keys_ holding a backspace and a paste, the entries ourKey, ourKey, user x,
            // ourPaste put x before the pasted text; with pasteAtShortcut x comes after it, as the
            // second ourKey lands the paste at once.
            if (const Posted& key = keys_[r.keys++]; key.effect)
                r.tail.ours(*key.effect);
            else if (pasteAtShortcut)
                paste();
            else
                ++awaited;
            break;
        case Source::ourKeyDropped:
            // Typed nothing; a dropped paste shortcut pastes nothing either.
            if (e.number < firstOurs_ || r.keys >= keys_.size()) break;
            if (!keys_[r.keys++].effect) ++r.pastes;
            break;
        case Source::ourPaste:
            // Earlier ones are a clipboard manager fetching our text, not the paste.
            if (awaited > 0) {
                --awaited;
                paste();
            }
            break;
        case Source::user:
            if (e.event.kind() != Core::InputEvent::Kind::character) {
                caretMoved_ = true;
                return std::nullopt;
            }
            r.tail.userCharacter(e.event.text());
            break;
        }
    }
    return r;
}

bool OrderedTyping::settle(const Wanted& wanted) {
    for (int round = 0; round < maxRounds; ++round) {
        // The text is rebuilt from the trigger each round, so a post() cut short needs no record
        // of what it left out: the next fix holds it.
        const std::optional<FieldTail> tail = landed();
        if (!tail) return false;
        const FieldTail::Fix fix = tail->fixTo(wanted(tail->typed()));
        if (fix.empty()) return true;
        post(fix);
    }
    return false;
}

void OrderedTyping::start(const Wanted& wanted) {
    std::vector<TapLog::Entry> entries;
    if (!read(entries)) return;
    if (const std::optional<Replayed> replayed = replay(entries, pasteAtShortcut_))
        post(replayed->tail.fixTo(wanted(replayed->tail.typed())));
}

bool OrderedTyping::read(std::vector<TapLog::Entry>& entries) {
    bool known = false;
    return loop_.callSync([&] {
        // Far behind the tap, what landed after the trigger is no longer known.
        known = log_.holdsFrom(triggerEnd_ + 1);
        entries = log_.from(triggerEnd_ + 1);
        // Read in the same call as the entries, so no key can fall between them and the point
        // where userTypedSinceRead() starts looking.
        readUpTo_ = log_.next();
    }) && known;
}

bool OrderedTyping::userTypedSinceRead() {
    bool typed = false;
    loop_.callSync([&] {
        for (const TapLog::Entry& e : log_.from(readUpTo_))
            if (e.source == TapLog::Source::user) typed = true;
    });
    return typed;
}

// A key of the user's that lands among ours must be erased with everything after it; the
// sooner we stop, the less there is to erase and type again, so a long replacement typed
// while the user types on still ends in a few short rounds.
void OrderedTyping::post(const FieldTail::Fix& fix) {
    using Kind = FieldTail::OurKey::Kind;
    for (std::size_t i = 0; i < fix.backspaces; ++i) {
        if (userTypedSinceRead()) return;
        // One at a time, to look for the user's keys between presses. Only a press reported as
        // posted goes into keys_, or landed() would wait for its return until keysDeadline and
        // give up.
        if (Bridge::SyntheticEvents::postBackspaces(poster_, clock_, 1) == 1)
            keys_.push_back({FieldTail::OurKey{Kind::backspace, {}}});
    }
    for (const std::string& c : fix.characters) {
        if (userTypedSinceRead()) return;
        if (Bridge::SyntheticEvents::typeText(poster_, clock_, c) == 1)
            keys_.push_back({FieldTail::OurKey{Kind::character, c}});
    }
}

void OrderedTyping::notePaste(std::string text, bool unfetched) {
    pasteUnfetched_ = unfetched;
    // Both lists grow together, since replay() takes an element of pastes_ for a key without an
    // effect.
    keys_.push_back({std::nullopt});
    pastes_.push_back(std::move(text));
}

} // namespace App
