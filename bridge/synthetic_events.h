#pragma once
// The events this program types. Each carries the run's tag in its source user data, so
// that our own tap recognises and ignores them.

#include "bridge/paste_keys.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/event_poster.h"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace Bridge::SyntheticEvents {

// The pause after every key press, counted from the press: the only pacing, so that
// applications keep up.
inline constexpr std::chrono::microseconds keyPressPause{2000};

// A random value in 1...INT64_MAX, drawn once per run from the system's secure generator.
std::int64_t magicTag();

bool isSynthetic(const Platform::Event& event);

// `count` plain Backspace presses; nothing (not even a pause) when `count` < 1. These and
// typeText() give the number of presses whose key-down the system took.
std::int64_t postBackspaces(Platform::EventPoster& poster, Platform::Clock& clock,
                            std::int64_t count);

// One key press per character, the character carried as the event's Unicode string.
std::int64_t typeText(Platform::EventPoster& poster, Platform::Clock& clock, std::string_view text);

// One press of Backspace, or of one character, and nothing after it: for callers that pace
// their presses themselves (PressPacing). False when the system did not take the press.
bool pressBackspace(Platform::EventPoster& poster);
bool pressCharacter(Platform::EventPoster& poster, std::string_view character);

// The paste shortcut; false when the system did not take the press.
bool postPaste(Platform::EventPoster& poster, Platform::Clock& clock, PasteKeys keys);

} // namespace Bridge::SyntheticEvents
