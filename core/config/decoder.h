#pragma once
// The configuration decoder's pieces, one per kind of value. Internal to core/config; in a
// header so that they can be tested over hand-built trees.

#include "core/config/config.h"
#include "core/engine/injection_mode.h"
#include "core/engine/paste_shortcut.h"
#include "core/yaml/yaml_value.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Core::Decoder {

// A decoded mapping: its entries after the key check, looked up by key.
class Table {
public:
    void add(std::string_view key, const YAMLValue* value) { entries_.emplace_back(key, value); }
    // Absent (null pointer) when the key is not there.
    const YAMLValue* operator[](std::string_view key) const;

private:
    std::vector<std::pair<std::string_view, const YAMLValue*>> entries_;
};

// Each function takes the value found under a key (null pointer: the key is absent) and the
// path naming that place in messages, and throws ConfigError on a bad value.

// Absent or null → no table. Scalars and sequences are errors; so is any key not allowed.
std::optional<Table> mapping(const YAMLValue* value, std::string_view path,
                             std::initializer_list<std::string_view> allowed);
// Absent or null → an empty list.
const YAMLValue::Sequence& sequence(const YAMLValue* value, std::string_view path);
std::optional<bool> boolean(const YAMLValue* value, std::string_view path);
std::optional<InjectionMode> mode(const YAMLValue* value, std::string_view path);
std::optional<PasteShortcut> pasteShortcut(const YAMLValue* value, std::string_view path);
std::optional<std::int64_t> integer(const YAMLValue* value, std::string_view path);
std::optional<std::int64_t> delay(const YAMLValue* value, std::string_view path);
std::string requiredString(const YAMLValue* value, std::string_view path);

// The document tree → a complete Config with its warnings.
Config config(const YAMLValue& document);

} // namespace Core::Decoder
