#include "bridge/direct_replacement.h"

#include <memory>

namespace Bridge::DirectReplacement {

Outcome replace(Platform::TextField& field, Platform::MainLoop& loop, Platform::Clock& clock,
                const std::function<std::optional<Request>()>& request) {
    using Answer = Platform::TextField::Answer;
    enum : int { pending, yes, no, unsure };
    // Shared with the callback: an answer after the wait ran out finds it still there. Both
    // sides touch it on the main loop only.
    auto answer = std::make_shared<int>(pending);
    bool asked = false;
    loop.callSync([&] {
        if (!field.takesText()) return;
        std::optional<Request> r = request();
        if (!r) return;
        asked = true;
        field.replace(std::move(r->before), std::move(r->text), [answer](Answer a) {
            *answer = a == Answer::shown ? yes : a == Answer::unchanged ? no : unsure;
        });
    });
    if (!asked) return Outcome::notAsked;
    const auto deadline = clock.now() + finishWait;
    for (;;) {
        // Read on the main loop, behind the answer it may have queued: a clock that runs
        // ahead of it (virtual time) does not outrun the answer.
        int now = pending;
        if (!loop.callSync([&] { now = *answer; })) return Outcome::unknown;
        switch (now) {
        case yes:
            return Outcome::replaced;
        case no:
            return Outcome::failed;
        case unsure:
            return Outcome::unknown;
        default:
            break;
        }
        if (clock.now() >= deadline) return Outcome::unknown;
        clock.sleepFor(std::chrono::milliseconds(1));
    }
}

} // namespace Bridge::DirectReplacement
