/*
 * Checks how Config::policy turns an application identifier into one AppPolicy. The blacklist
 * decides only whether expansion is enabled; the first matching override supplies mode and delays,
 * and whatever it leaves unset comes from the settings. Patterns cover the whole identifier,
 * ignoring case and canonical Unicode form, with a single final star standing for any ending. A
 * missing identifier matches no pattern and gets the plain settings.
 */
#include "core/config/config.h"

#include <gtest/gtest.h>

namespace Core {
namespace {

Config withBlacklist(std::vector<std::string> blacklist) {
    Config c;
    c.blacklist = std::move(blacklist);
    return c;
}

TEST(AppPolicy, DefaultsWithoutRules) {
    // The numbers are the delay before pasting and the delay before restoring, both in
    // milliseconds.
    EXPECT_EQ(Config{}.policy("com.vmware.fusion"),
              (AppPolicy{true, InjectionMode::clipboard, 30, 150}));
    EXPECT_EQ(Config{}.policy(std::nullopt), (AppPolicy{true, InjectionMode::clipboard, 30, 150}));
}

TEST(AppPolicy, Blacklist) {
    struct Case {
        std::vector<std::string> blacklist;
        std::optional<std::string_view> identifier;
        bool enabled;
    };
    // The text before a final star is a plain prefix: "com.microsoft.*" needs the dot, so it
    // matches "com.microsoft." but not "com.microsoft". In "com.vmware**" the first star stays
    // literal. A prefix must also end between whole characters, so "cafe*" does not match an
    // accented "é" even when that is stored as "e" plus a combining mark. One matching entry
    // anywhere in the list is enough.
    const Case cases[] = {
        {{"*"}, std::nullopt, true}, // no identifier matches nothing, not even "*"
        {{"*"}, "com.vmware.fusion", false},
        {{"*"}, "", false},
        {{"com.vmware.fusion"}, "COM.VMware.Fusion", false},
        {{"COM.VMWARE.FUSION"}, "com.vmware.fusion", false},
        {{"com.vmware.fusion"}, "com.vmware.fusion2", true},
        {{"com.vmware.fusion"}, "com.vmware", true},
        {{"com.microsoft.*"}, "com.microsoft.vscode", false},
        {{"com.microsoft.*"}, "com.microsoft.", false},
        {{"com.microsoft.*"}, "com.microsoft", true},
        {{"com.microsoft.*"}, "com.microsoftx.app", true},
        {{"com.microsoft*"}, "com.microsoft", false},
        {{"com.microsoft*"}, "com.microsoft.vscode", false},
        {{"com.microsoft*"}, "com.microsoftx.app", false},
        {{"com.vmware**"}, "com.vmware.fusion", true}, // only one final star is a wildcard
        {{"com.vmware**"}, "com.vmware*x", false},
        {{"com.*.fusion"}, "com.vmware.fusion", true}, // a star inside is an ordinary character
        {{"com.*.fusion"}, "com.*.fusion", false},
        {{"a", "b", "com.x"}, "COM.X", false},
        {{"caf\u00e9.app"}, "CAFE\u0301.APP", false}, // case and canonical equivalence together
        {{"caf\u00e9*"}, "cafe\u0301.app", false},
        {{"cafe*"}, "caf\u00e9.app", true}, // "e" is not the first half of "é"
        {{"cafe*"}, "cafe\u0301.app", true},
        {{"stra\u00dfe"}, "STRASSE", true}, // lower-casing, not case folding
        {{"\u0130stanbul"}, "i\u0307stanbul", false},
        // A capital sigma ends the word in one and not in the other; a final small sigma.
        {{"com.\u039F\u0394\u039F\u03A3*"}, "com.\u039F\u0394\u039F\u03A3app", false},
        {{"com.\u03BF\u03B4\u03BF\u03C2"}, "COM.\u039F\u0394\u039F\u03A3", false},
        {{"\u039F\u0394\u039F\u03A3"}, "\u03BF\u03B4\u03BF\u03C3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withBlacklist(c.blacklist).policy(c.identifier).expansionEnabled, c.enabled)
            << ::testing::PrintToString(c.blacklist) << " "
            << (c.identifier ? std::string(*c.identifier) : "(absent)");
}

TEST(AppPolicy, FirstMatchingOverrideAloneDecides) {
    Config c;
    c.settings.defaultMode = InjectionMode::clipboard;
    c.settings.prePasteDelayMs = 25;
    c.settings.restoreDelayMs = 140;
    // Order matters: VSCode matches the first entry, so the more specific second one is not
    // consulted and its 50 does not show up in the result.
    c.overrides = {
        {"com.microsoft.*", InjectionMode::keys, std::nullopt, std::nullopt},
        {"com.microsoft.VSCode", std::nullopt, 50, std::nullopt},
        {"com.tinyspeck.slackmacgap", std::nullopt, std::nullopt, 300},
    };
    c.blacklist = {"com.tinyspeck.*"};

    EXPECT_EQ(c.policy("com.microsoft.VSCode"), (AppPolicy{true, InjectionMode::keys, 25, 140}));
    // The blacklist disables expansion, yet the override's 300 still appears: the two lookups are
    // independent.
    EXPECT_EQ(c.policy("com.tinyspeck.slackmacgap"),
              (AppPolicy{false, InjectionMode::clipboard, 25, 300}));
    EXPECT_EQ(c.policy("org.other"), (AppPolicy{true, InjectionMode::clipboard, 25, 140}));
    EXPECT_EQ(c.policy(std::nullopt), (AppPolicy{true, InjectionMode::clipboard, 25, 140}));

    // Placed in front, "*" now decides for VSCode. It sets no mode, so the mode comes from the
    // settings and not from the "keys" entry behind it.
    c.overrides.insert(c.overrides.begin(), {"*", std::nullopt, 5, 6});
    EXPECT_EQ(c.policy("com.microsoft.VSCode"), (AppPolicy{true, InjectionMode::clipboard, 5, 6}));
    // Not even a leading "*" override applies when there is no identifier.
    EXPECT_EQ(c.policy(std::nullopt), (AppPolicy{true, InjectionMode::clipboard, 25, 140}));
}

} // namespace
} // namespace Core
