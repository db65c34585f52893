#pragma once

#include "platform/clock.h"
#include "platform/event_poster.h"

#include <string_view>

namespace Bridge::KeysInjector {

// Types `text` as tagged key presses, one per character, 2 ms apart (from press to press).
void inject(Platform::EventPoster& poster, Platform::Clock& clock, std::string_view text);

} // namespace Bridge::KeysInjector
