#pragma once

#include <cstddef>
#include <cstdint>

typedef struct _XDisplay Display;

namespace Platform {

// Writes `length` bytes as the property of `window`, replacing it. Format-32 data is held as
// 4 bytes per item, as the protocol sends it; Xlib wants one long per item.
void writeX11Property(Display* display, unsigned long window, unsigned long property,
                      unsigned long type, int format, const std::uint8_t* bytes,
                      std::size_t length);

} // namespace Platform
