#include "core/text/case_mapping.h"

#include "core/text/utf8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Core {

std::string lowercased(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::string valid = toValidUtf8(text);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
    u.toLower(icu::Locale::getRoot());
    // The root mapping still looks at context for one letter: capital sigma becomes final
    // sigma at a word's end, so "ΟΔΟΣ" and "ΟΔΟΣ.app" would lower-case differently. Both
    // small sigmas become one.
    u.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x03C2)),
                     icu::UnicodeString(static_cast<UChar32>(0x03C3)));
    std::string out;
    u.toUTF8String(out);
    return out;
}

} // namespace Core
