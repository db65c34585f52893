#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Core {

// The language of every text a person sees. Chosen once per process.
class Language {
public:
    enum Value : std::uint8_t { english, traditionalChinese };

    constexpr Language(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    static std::optional<Language> fromTag(std::string_view tag);
    std::string_view tag() const;

    // The first identifier beginning with "zh" or "en" (any case) decides; English otherwise.
    static Language resolve(const std::vector<std::string>& preferredLanguages);

    // Resolved from the system's preferred languages on first use, thread-safely.
    static Language current();
    // For an embedding program; belongs before the first message.
    static void setCurrent(Language language);

private:
    Value value_;
};

// The Chinese text when the process language is Traditional Chinese, else the English one.
std::string localized(std::string_view english, std::string_view traditionalChinese);

} // namespace Core
