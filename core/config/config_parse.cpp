/*
 * Parses the text into a YAML tree and hands it to the Decoder; a YAMLError leaves as a
 * ConfigError, so syntax and content errors reach callers as one type.
 */
#include "core/config/config.h"

#include "core/config/config_error.h"
#include "core/config/decoder.h"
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

} // namespace Core
