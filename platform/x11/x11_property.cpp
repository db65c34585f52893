/*
 * Replaces a window property from packed bytes, widening 32-bit items into the array of longs Xlib
 * expects and handing over narrower data as it is.
 */
#include "platform/x11/x11_property.h"

#include <X11/Xlib.h>
#include <cstring>
#include <vector>

namespace Platform {

void writeX11Property(Display* display, unsigned long window, unsigned long property,
                      unsigned long type, int format, const std::uint8_t* bytes,
                      std::size_t length) {
    if (format == 32) {
        // Eight bytes make two items; a remainder shorter than four bytes is dropped.
        std::vector<long> items(length / 4);
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::uint32_t value = 0;
            std::memcpy(&value, bytes + i * 4, 4);
            items[i] = static_cast<long>(value);
        }
        XChangeProperty(display, window, property, type, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(items.data()),
                        static_cast<int>(items.size()));
        return;
    }
    // Xlib counts items, not bytes: six bytes are three items in format 16 and six in format 8.
    const int unit = format == 16 ? 2 : 1;
    XChangeProperty(display, window, property, type, format, PropModeReplace, bytes,
                    static_cast<int>(length / unit));
}

} // namespace Platform
