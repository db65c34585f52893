#pragma once

#include "platform/clock.h"
#include "platform/main_loop.h"
#include "platform/text_field.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace Bridge::DirectReplacement {

// The longest wait for the field to tell how a replacement went (it waits at most half a
// second for the text to replace, and as long for the replacement to show).
inline constexpr std::chrono::milliseconds finishWait{2000};

struct Request {
    std::string before; // ends at the caret
    std::string text;
};

enum class Outcome {
    replaced,
    notAsked, // the field takes no text this way, `request` gave nothing or the main loop
              // has stopped: nothing changed
    failed,   // the field changed nothing and let the held keys through
    unknown,  // no answer in time, the field could not tell (or the main loop stopped): the
              // text may still change
};

// Off the main thread: on the main loop, asks `request` for what to replace (it sees the
// main thread's state as it is when the field starts holding the user's keys) and has the
// field replace it; then waits through `clock` for the field's answer.
Outcome replace(Platform::TextField& field, Platform::MainLoop& loop, Platform::Clock& clock,
                const std::function<std::optional<Request>()>& request);

} // namespace Bridge::DirectReplacement
