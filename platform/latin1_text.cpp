/*
 * Turns each scalar up to U+00FF into the byte of that value (C3 A9 becomes E9); a single larger
 * one makes the whole result absent.
 */
#include "platform/latin1_text.h"

#include "core/text/utf8.h"

#include <string_view>

namespace Platform {

std::optional<Bytes> latin1FromUtf8(const Bytes& utf8) {
    Bytes out;
    bool fits = true;
    Core::forEachScalar(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()),
                        [&](char32_t c) {
                            if (c > 0xFF) fits = false;
                            out.push_back(static_cast<std::uint8_t>(c));
                        });
    if (!fits) return std::nullopt;
    return out;
}

} // namespace Platform
