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
    if (!loop_.callSync([&] {
            firstOurs_ = log_.next();
            entries = log_.from(triggerEnd_ + 1);
        }))
        return false;
    for (const TapLog::Entry& e : entries)
        if (!e.ours && e.event.kind() != Core::InputEvent::Kind::character) return false;
    return true;
}

bool OrderedTyping::waitForEchoes(std::vector<TapLog::Entry>& entries) {
    const auto deadline = clock_.now() + echoWait;
    for (;;) {
        std::size_t echoes = 0;
        if (!loop_.callSync([&] {
                entries = log_.from(triggerEnd_ + 1);
                for (const TapLog::Entry& e : entries)
                    if (e.ours && e.number >= firstOurs_) ++echoes;
            }))
            return false;
        if (echoes >= posted_.size()) return true;
        if (clock_.now() >= deadline) return false;
        clock_.sleepFor(std::chrono::milliseconds(1));
    }
}

std::optional<FieldTail> OrderedTyping::replay(const std::vector<TapLog::Entry>& entries) {
    FieldTail tail(triggerLength_);
    std::size_t echoed = 0;
    for (const TapLog::Entry& e : entries) {
        if (e.ours && e.number >= firstOurs_ && echoed < posted_.size())
            tail.ours(posted_[echoed++]);
        if (e.ours) continue;
        if (e.event.kind() != Core::InputEvent::Kind::character) {
            caretMoved_ = true;
            return std::nullopt;
        }
        tail.userCharacter(e.event.text());
    }
    return tail;
}

bool OrderedTyping::settle(const Wanted& wanted) {
    for (int round = 0; round < maxRounds; ++round) {
        std::vector<TapLog::Entry> entries;
        if (!waitForEchoes(entries)) return false;
        const std::optional<FieldTail> tail = replay(entries);
        if (!tail) return false;
        const FieldTail::Fix fix = tail->fixTo(wanted(tail->typed()));
        if (fix.empty()) return true;
        post(fix);
    }
    return false;
}

void OrderedTyping::start(const Wanted& wanted) {
    std::vector<TapLog::Entry> entries;
    if (!loop_.callSync([&] { entries = log_.from(triggerEnd_ + 1); })) return;
    if (const std::optional<FieldTail> tail = replay(entries))
        post(tail->fixTo(wanted(tail->typed())));
}

void OrderedTyping::post(const FieldTail::Fix& fix) {
    using Kind = FieldTail::OurKey::Kind;
    for (std::size_t i = 0; i < fix.backspaces; ++i)
        if (Bridge::SyntheticEvents::postBackspaces(poster_, clock_, 1) == 1)
            posted_.push_back({Kind::backspace, {}});
    for (const std::string& c : fix.characters)
        if (Bridge::SyntheticEvents::typeText(poster_, clock_, c) == 1)
            posted_.push_back({Kind::character, c});
}

void OrderedTyping::notePaste(std::string text) {
    posted_.push_back({FieldTail::OurKey::Kind::paste, std::move(text)});
}

} // namespace App
