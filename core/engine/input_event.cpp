/*
 * Builds character events, normalising their text before the private constructor stores it.
 */
#include "core/engine/input_event.h"

#include "core/text/normalization.h"

namespace Core {

InputEvent InputEvent::character(std::string_view character) {
    return InputEvent(Kind::character, toNFC(character));
}

} // namespace Core
