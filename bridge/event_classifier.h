#pragma once

#include "core/engine/input_event.h"
#include "platform/event.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Bridge::EventClassifier {

// The character a key gives under the given modifier flags, if any.
using CharacterLookup =
    std::function<std::optional<std::string>(std::uint16_t keyCode, Platform::EventFlags flags)>;

// What one event means to the engine; absent for events that mean nothing to it. Calls
// `character` at most once, only for an ordinary key press.
std::optional<Core::InputEvent> classify(Platform::EventType type,
                                                 Platform::EventFlags flags, std::uint16_t keyCode,
                                                 const CharacterLookup& character);

} // namespace Bridge::EventClassifier
