#pragma once

#include "core/config/app_override.h"
#include "core/config/app_policy.h"
#include "core/config/settings.h"
#include "core/engine/snippet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Core {

class YAMLValue;
struct Config;

namespace Decoder {
Config config(const YAMLValue& document);
} // namespace Decoder

// The user's configuration, decoded whole and then used read-only.
struct Config {
    static constexpr std::int64_t maxTriggerLength = 64; // in characters

    Settings settings{true, InjectionMode::clipboard, 32, 30, 150, false};
    std::vector<std::string> blacklist; // bundle-identifier patterns, in file order
    std::vector<AppOverride> overrides; // in file order
    std::vector<Snippet> snippets;      // in file order
    std::vector<std::string> warnings;  // already in the user's language

    // The configuration text → a complete Config, or ConfigError naming the first problem.
    static Config parse(std::string_view text);

    // The policy for the frontmost application; absent when it has no bundle identifier.
    AppPolicy policy(std::optional<std::string_view> bundleID) const;

    bool operator==(const Config&) const = default;

private:
    friend Config Decoder::config(const YAMLValue& document);

    // One warning per trigger that can never fire because another trigger completes first
    // while it is typed. The triggers are the accepted ones, in configuration order.
    static std::vector<std::string> shadowWarnings(const std::vector<std::string>& triggers);
};

} // namespace Core
