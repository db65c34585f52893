// Any text must give a complete, valid Config or one ConfigError, in either language.
#include "core/config/config.h"
#include "core/config/config_error.h"
#include "core/text/grapheme.h"
#include "core/text/language.h"
#include "core/text/normalization.h"
#include "core/text/unicode_category.h"
#include "core/text/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

namespace {

using namespace Core;

// Aborts rather than throws or asserts, so a broken rule ends the process even when NDEBUG is
// defined.
void check(bool condition) {
    if (!condition) std::abort();
}

// Holds the rules for a Config that parse accepted. The policy calls discard their results: they
// are made only to run the lookup for each override, for no application and for a fixed ID.
void checkConfig(const Config& config) {
    const Settings& s = config.settings;
    check(s.keysMaxLength >= 0);
    check(s.prePasteDelayMs >= 0 && s.prePasteDelayMs <= 10000);
    check(s.restoreDelayMs >= 0 && s.restoreDelayMs <= 10000);
    for (const std::string& entry : config.blacklist)
        check(!entry.empty());
    for (const AppOverride& o : config.overrides) {
        check(!o.bundleID.empty());
        // An absent delay passes; a present one must lie in 0 to 10000, both ends included.
        check(!o.prePasteDelayMs || (*o.prePasteDelayMs >= 0 && *o.prePasteDelayMs <= 10000));
        check(!o.restoreDelayMs || (*o.restoreDelayMs >= 0 && *o.restoreDelayMs <= 10000));
        (void)config.policy(o.bundleID);
    }
    std::set<std::string> triggers;
    for (const Snippet& snippet : config.snippets) {
        check(!snippet.trigger.empty());
        // The limit counts grapheme clusters, not bytes: "e" followed by U+0301 is three bytes but
        // counts once.
        check(graphemeCount(snippet.trigger) <= static_cast<std::size_t>(Config::maxTriggerLength));
        forEachScalar(snippet.trigger, [](char32_t c) { check(!isControl(c)); });
        // insert reports false for a form already in the set, so U+00E9 and "e" plus U+0301
        // collide as one trigger.
        check(triggers.insert(toNFC(snippet.trigger)).second);
    }
    check(config.warnings.size() <= config.snippets.size());
    for (const std::string& w : config.warnings)
        check(!w.empty());
    check(config == config);
    (void)config.policy(std::nullopt);
    (void)config.policy("com.vmware.fusion");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The last byte picks the language, so both message tables are exercised.
    Language::setCurrent(size > 0 && (data[size - 1] & 1) ? Language::traditionalChinese
                                                          : Language::english);
    // Only ConfigError is an accepted failure; another exception type leaves the function
    // uncaught.
    try {
        Config config = Config::parse(text);
        checkConfig(config);
        // Parsing the same text again must give an equal Config, which state carried over between
        // calls could break.
        check(Config::parse(text) == config);
    } catch (const ConfigError& error) {
        check(!error.message().empty());
    }
    return 0;
}
