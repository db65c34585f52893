#include "bridge/ordered_typing.h"

#include "bridge/press_pacing.h"
#include "bridge/synthetic_events.h"

#include <algorithm>

namespace Bridge {

using Core::FieldTail;

OrderedTyping::OrderedTyping(Platform::MainLoop& loop, Platform::EventPoster& poster,
                             Platform::Clock& clock, const TapLog& log, std::uint64_t triggerEnd,
                             std::size_t triggerLength, std::uint64_t earlierKeys)
    : loop_(loop), poster_(poster), clock_(clock), log_(log), triggerEnd_(triggerEnd),
      triggerLength_(triggerLength), earlierKeys_(earlierKeys) {}

OrderedTyping::Refusal OrderedTyping::begin(bool stayBehind) {
    std::uint64_t echoes = 0;
    if (!loop_.callSync([&] {
            firstOurs_ = log_.next();
            echoes = log_.echoes();
        }))
        return Refusal::unknown;
    // A key of ours still on its way may land anywhere among the user's.
    if (echoes < earlierKeys_ || !read()) return Refusal::unknown;
    std::size_t ahead = 0;
    for (const TapLog::Entry& e : entries_) {
        if (e.source != TapLog::Source::user) continue;
        if (e.event.kind() != Core::InputEvent::Kind::character) return Refusal::caretMoved;
        ++ahead;
    }
    if (ahead <= maxBehind) return Refusal::none;
    farBehind_ = true;
    if (stayBehind) return Refusal::behind;
    clock_.sleepFor(pauseBehind);
    return userTypedSinceRead() ? Refusal::behind : Refusal::none;
}

std::optional<FieldTail> OrderedTyping::landed(bool& assumed) {
    assumed = false;
    const auto keysDeadline = clock_.now() + echoWait;
    std::optional<std::chrono::microseconds> fetchDeadline;
    for (;;) {
        if (!read()) return std::nullopt;
        std::optional<Replayed> replayed = replay(entries_, pasteAtShortcut_);
        if (!replayed) return std::nullopt;
        const auto now = clock_.now();
        if (replayed->keys < keys_.size()) {
            if (now >= keysDeadline) {
                assumed = true;
                return std::move(replay(entries_, true, true)->tail);
            }
        } else if (replayed->pastes >= pastes_.size()) {
            return std::move(replayed->tail);
        } else if (!fetchDeadline) {
            fetchDeadline = now + (pasteUnfetched_ ? busyFetchWait : fetchWait);
        } else if (now >= *fetchDeadline) {
            pasteAtShortcut_ = true;
            return std::move(replay(entries_, true)->tail);
        }
        clock_.sleepFor(std::chrono::milliseconds(1));
    }
}

std::optional<OrderedTyping::Replayed>
OrderedTyping::replay(const std::vector<TapLog::Entry>& entries, bool pasteAtShortcut,
                      bool restLanded) {
    using Source = TapLog::Source;
    Replayed r{FieldTail(triggerLength_)};
    std::size_t awaited = 0; // pastes whose shortcut came back but whose text has not landed
    const auto paste = [&] { r.tail.ours({FieldTail::OurKey::Kind::paste, pastes_[r.pastes++]}); };
    const auto land = [&](const Posted& key) {
        if (key.effect)
            r.tail.ours(*key.effect);
        else if (pasteAtShortcut)
            paste();
        else
            ++awaited;
    };
    for (const TapLog::Entry& e : entries) {
        switch (e.source) {
        case Source::ourKey:
            if (e.number < firstOurs_ || r.keys >= keys_.size()) break;
            land(keys_[r.keys++]);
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
                // All of ours before it and the text then as wanted: nothing of ours was
                // displaced, and the text is known up to the key.
                if (r.keys == keys_.size() && r.pastes == pastes_.size())
                    beforeCaret_ = std::move(r.tail);
                return std::nullopt;
            }
            r.tail.userCharacter(e.event.text());
            break;
        }
    }
    if (restLanded)
        while (r.keys < keys_.size())
            land(keys_[r.keys++]);
    return r;
}

bool OrderedTyping::settle(const Wanted& wanted) {
    if (ended_) return false;
    bool cutShort = false;
    std::size_t rightBefore = 0;
    int stalls = 0;
    for (int idle = 0;;) {
        bool assumed = false;
        beforeCaret_.reset();
        const std::optional<FieldTail> tail = landed(assumed);
        if (!tail) {
            // A shortcut or caret key that came after our last key and paste (Ctrl+U at a
            // terminal's prompt during the clipboard's restore wait) displaced nothing of ours:
            // where the text stands is known, and the next trigger is safe to expand.
            if (caretMoved_ && beforeCaret_) {
                stoppedShort_ = !beforeCaret_->fixTo(wanted(beforeCaret_->typed())).empty();
            } else if (!keys_.empty()) {
                lost_ = true;
            }
            return false;
        }
        const FieldTail::Fix fix = tail->fixTo(wanted(tail->typed()));
        if (assumed) {
            // Whatever our late keys erased is typed again, as if they had landed; nothing
            // can tell whether they did.
            post(fix, false);
            lost_ = true;
            return false;
        }
        if (fix.empty()) return true;
        if (idle >= maxRounds) {
            lost_ = true;
            return false;
        }
        // Rounds the user's typing cut short, one after another, before more of the text
        // stood right than before: what we post lands behind their next key again. Posting
        // only once they pause leaves their keys in order meanwhile and ends the chase.
        const std::size_t right = tail->size() - fix.backspaces;
        stalls = cutShort && right <= rightBefore ? stalls + 1 : 0;
        if (stalls >= maxStalls) {
            cutShort = false;
            stalls = 0;
            waitForPause(fix); // landed() then sees what ended it
            continue;
        }
        rightBefore = std::max(rightBefore, right);
        cutShort = !post(fix);
        if (ended_) return false;
        if (!cutShort) ++idle;
    }
}

std::size_t OrderedTyping::typedAfter() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const TapLog::Entry& e) { return e.source == TapLog::Source::user; }));
}

std::string OrderedTyping::typedText() const {
    std::string text;
    for (const TapLog::Entry& e : entries_)
        if (e.source == TapLog::Source::user && e.event.kind() == Core::InputEvent::Kind::character)
            text += e.event.text();
    return text;
}

bool OrderedTyping::waitForPause(const FieldTail::Fix& fix) {
    const auto keyCount = [](const std::vector<TapLog::Entry>& entries) {
        return std::count_if(entries.begin(), entries.end(), [](const TapLog::Entry& e) {
            return e.source == TapLog::Source::user;
        });
    };
    const auto typedBefore = keyCount(entries_);
    auto typed = typedBefore;
    auto quietSince = clock_.now();
    const auto giveUp = quietSince + pauseWait;
    for (;;) {
        // Each key that comes meanwhile is one more to erase and type again.
        const auto needed =
            Bridge::SyntheticEvents::keyPressPause *
                static_cast<long>(fix.backspaces + fix.characters.size() +
                                  2 * static_cast<std::size_t>(typed - typedBefore)) +
            echoMargin;
        if (clock_.now() - quietSince >= needed || clock_.now() >= giveUp) return true;
        clock_.sleepFor(std::chrono::milliseconds(1));
        if (!read()) return false;
        if (const auto now = keyCount(entries_); now != typed) {
            typed = now;
            quietSince = clock_.now();
        }
        for (const TapLog::Entry& e : entries_)
            if (e.source == TapLog::Source::user &&
                e.event.kind() != Core::InputEvent::Kind::character)
                return false;
    }
}

void OrderedTyping::start(const Wanted& wanted) {
    if (!read()) return;
    if (const std::optional<Replayed> replayed = replay(entries_, pasteAtShortcut_))
        post(replayed->tail.fixTo(wanted(replayed->tail.typed())));
}

bool OrderedTyping::read() {
    bool known = false;
    const bool ran = loop_.callSync([&] {
        // Far behind the tap, what landed after the trigger is no longer known. Once read,
        // entries are kept here: the log may drop them while this expansion goes on.
        const std::uint64_t from = readUpTo_ == 0 ? triggerEnd_ + 1 : readUpTo_;
        known = log_.holdsFrom(from);
        std::vector<TapLog::Entry> more = log_.from(from);
        entries_.insert(entries_.end(), std::make_move_iterator(more.begin()),
                        std::make_move_iterator(more.end()));
        readUpTo_ = log_.next();
    });
    return ran && known;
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
bool OrderedTyping::post(const FieldTail::Fix& fix, bool stopForUser) {
    using Kind = FieldTail::OurKey::Kind;
    PressPacing pacing(clock_);
    const auto press = [&](FieldTail::OurKey key) {
        pacing.checksDue();
        if (stopForUser && userTypedSinceRead()) return false;
        pacing.pressDue();
        const bool taken = key.kind == Kind::backspace
                               ? SyntheticEvents::pressBackspace(poster_)
                               : SyntheticEvents::pressCharacter(poster_, key.text);
        if (taken) {
            keys_.push_back({std::move(key)});
        } else if (gone_ && gone_()) {
            ended_ = true;
            return false;
        }
        return true;
    };
    bool whole = true;
    for (std::size_t i = 0; whole && i < fix.backspaces; ++i)
        whole = press({Kind::backspace, {}});
    for (std::size_t i = 0; whole && i < fix.characters.size(); ++i)
        whole = press({Kind::character, fix.characters[i]});
    pacing.finish();
    return whole;
}

void OrderedTyping::notePaste(std::string text, bool unfetched) {
    pasteUnfetched_ = unfetched;
    keys_.push_back({std::nullopt});
    pastes_.push_back(std::move(text));
}

} // namespace Bridge
