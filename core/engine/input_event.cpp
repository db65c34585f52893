#include "core/engine/input_event.h"

#include "core/text/normalization.h"

namespace ExpanderCore {

InputEvent InputEvent::character(std::string_view character) {
    return InputEvent(Kind::character, toNFC(character));
}

} // namespace ExpanderCore
