#pragma once

#include "platform/pasteboard.h"

#include <optional>

namespace Platform {

// UTF-8 text as Latin-1, the encoding X's STRING names; absent when the text has characters
// beyond it.
std::optional<Bytes> latin1FromUtf8(const Bytes& utf8);

} // namespace Platform
