/*
 * Brings text to Unicode NFC with ICU, so that equivalent spellings become equal bytes. toNFC asks
 * isNFC first and normalizes only text that fails the check; canonicallyEqual compares two results
 * of toNFC.
 */
#include "core/text/normalization.h"

#include "core/text/utf8.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

namespace Core {

namespace {

const icu::Normalizer2* nfc() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
        // ICU owns the instance, so it is never deleted here.
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

} // namespace

bool isNFC(std::string_view text) noexcept {
    if (isAscii(text)) return true;
    if (!isValidUtf8(text)) return false;
    const icu::Normalizer2* n = nfc();
    // Without a normalizer valid text counts as normalized, which makes toNFC hand it back
    // unchanged.
    if (n == nullptr) return true;
    UErrorCode status = U_ZERO_ERROR;
    UBool normalized = n->isNormalizedUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
    return U_SUCCESS(status) && normalized;
}

std::string toNFC(std::string_view text) {
    if (isNFC(text)) return std::string(text);
    // Ill-formed text also fails isNFC, so it is repaired here before it is normalized.
    std::string valid = toValidUtf8(text);
    const icu::Normalizer2* n = nfc();
    if (n == nullptr) return valid;
    std::string out;
    out.reserve(valid.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    n->normalizeUTF8(0, icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())), sink,
                     nullptr, status);
    if (U_FAILURE(status)) return valid;
    return out;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // "e" followed by U+0301 equals the single letter U+00E9 here.
    return toNFC(a) == toNFC(b);
}

} // namespace Core
