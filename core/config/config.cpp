/*
 * Turns configuration text into a Config and works out the policy for one application. parse()
 * goes through a YAML tree to the Decoder, which comes back to shadowWarnings() for the warnings.
 * policy() starts from the global settings, then applies the overrides, the known terminals and
 * the blacklist in that order.
 */
#include "core/config/config.h"

#include "core/config/app_pattern.h"
#include "core/config/config_error.h"
#include "core/config/decoder.h"
#include "core/config/known_terminals.h"
#include "core/config/shadow_warnings.h"
#include "core/text/language.h"
#include "core/yaml/mini_yaml.h"

namespace Core {

Config Config::parse(std::string_view text) {
    YAMLValue document;
    try {
        document = MiniYAML::parse(text);
    } catch (const YAMLError& error) {
        std::string description = error.description();
        throw ConfigError(
            localized("Invalid YAML: " + description, "YAML 語法錯誤，" + description));
    }
    return Decoder::config(document);
}

AppPolicy Config::policy(std::optional<std::string_view> bundleID) const {
    AppPolicy result{true, settings.defaultMode, settings.prePasteDelayMs, settings.restoreDelayMs};
    if (!bundleID) return result;

    std::string identifier = appIdentifierKey(*bundleID);
    std::vector<std::size_t> bounds; // computed on first need
    // The first match ends the search, so with "com.a.*" ahead of "com.a.b" the latter is never
    // used for com.a.b.
    for (const AppOverride& o : overrides) {
        if (!matchesAppPattern(o.bundleID, identifier, bounds)) continue;
        if (o.mode) result.mode = *o.mode;
        if (o.prePasteDelayMs) result.prePasteDelayMs = *o.prePasteDelayMs;
        if (o.restoreDelayMs) result.restoreDelayMs = *o.restoreDelayMs;
        result.pasteShortcut = o.pasteShortcut;
        break;
    }
    // Runs after the overrides, so a terminal's own shortcut fills in only where none was
    // configured.
    if (const KnownTerminal* terminal = findKnownTerminal(identifier, bounds)) {
        result.terminal = true;
        if (!result.pasteShortcut) result.pasteShortcut = terminal->paste;
    }
    // Separate from the overrides: a blacklisted application still gets its overridden mode and
    // delays.
    for (const std::string& entry : blacklist)
        if (matchesAppPattern(entry, identifier, bounds)) {
            result.expansionEnabled = false;
            break;
        }
    return result;
}

std::vector<std::string> Config::shadowWarnings(const std::vector<std::string>& triggers) {
    return ShadowWarnings::find(triggers);
}

} // namespace Core
