/*
 * Turns the YAML tree into a Config from the top down: config() splits the document into sections,
 * and each mapping becomes a Table of allowed keys whose values go through typed readers such as
 * boolean() or delay(). These readers return nothing for an absent key, which leaves the default
 * or an empty optional in place, and throw ConfigError with the value's path for a wrong one. The
 * first problem ends decoding, so no partial Config gets out. Tables point into the document,
 * which must outlive them.
 */
#include "core/config/decoder.h"

#include "core/config/config_error.h"
#include "core/text/grapheme.h"
#include "core/text/language.h"
#include "core/text/normalization.h"
#include "core/text/unicode_category.h"
#include "core/text/utf8.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace Core::Decoder {

namespace {

// Also written out in the messages of delay(); change them together.
constexpr std::int64_t maxDelayMs = 10000;

// Adds up the sizes first, so that the result needs one allocation at most.
std::string concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    std::size_t size = 0;
    for (std::string_view p : parts)
        size += p.size();
    out.reserve(size);
    for (std::string_view p : parts)
        out += p;
    return out;
}

// Never returns, so a reader can end in a call to it without a return statement.
[[noreturn]] void fail(std::string_view path, std::string_view english, std::string_view chinese) {
    throw ConfigError(localized(concat({path, english}), concat({path, chinese})));
}

std::string itemPath(std::string_view listPath, std::size_t index) {
    return concat({listPath, "[", std::to_string(index), "]"});
}

// At the top level the path is empty and the key stands alone: `foo` there, `settings.foo` one
// level down.
std::string keyPath(std::string_view path, std::string_view key) {
    return path.empty() ? std::string(key) : concat({path, ".", key});
}

// Sorted, so the message does not depend on the order in which callers list their keys.
std::string joined(std::vector<std::string_view> keys, std::string_view separator) {
    std::sort(keys.begin(), keys.end());
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) out += separator;
        out += keys[i];
    }
    return out;
}

// An optional sign and ASCII digits, nothing else; the magnitude must fit in 64 bits.
std::optional<std::int64_t> decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    constexpr std::uint64_t limit = std::numeric_limits<std::int64_t>::max();
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so that value never exceeds the limit: at 922337203685477580 a
        // next digit of 7 still fits and 8 is refused.
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // So -0 reads as 0 and -5 is refused.
    if (negative && value != 0) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

} // namespace

// A null pointer means the key is absent; a key written with a null value gives a pointer to that
// value. Several readers treat the two differently.
const YAMLValue* Table::operator[](std::string_view key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return v;
    return nullptr;
}

// An absent or null value gives nullopt. A key outside `allowed` is refused before the values of
// this mapping are decoded, so a misspelt key is reported rather than ignored.
std::optional<Table> mapping(const YAMLValue* value, std::string_view path,
                             std::initializer_list<std::string_view> allowed) {
    if (value == nullptr || value->isNull()) return std::nullopt;
    const YAMLValue::Mapping* entries = value->entries();
    if (entries == nullptr) {
        // config() passes an empty path for the document itself, so the message names the whole
        // file instead.
        if (path.empty())
            throw ConfigError(localized("The config file must be a key: value mapping",
                                        "設定檔 必須是 key: value 的結構"));
        fail(path, " must be a key: value mapping", " 必須是 key: value 的結構");
    }
    Table table;
    for (const YAMLEntry& entry : *entries) {
        if (std::find(allowed.begin(), allowed.end(), entry.key) == allowed.end()) {
            std::string field = keyPath(path, entry.key);
            std::vector<std::string_view> keys(allowed.begin(), allowed.end());
            throw ConfigError(
                localized(concat({"Unknown field ", field, " (allowed: ", joined(keys, ", "), ")"}),
                          concat({"不認得的欄位 ", field, "（可用：", joined(keys, "、"), "）"})));
        }
        table.add(entry.key, &entry.value);
    }
    return table;
}

const YAMLValue::Sequence& sequence(const YAMLValue* value, std::string_view path) {
    // Static because a reference to it is returned and must stay valid after the call.
    static const YAMLValue::Sequence empty;
    if (value == nullptr || value->isNull()) return empty;
    const YAMLValue::Sequence* items = value->array();
    if (items == nullptr)
        fail(path, " must be a list of \"- item\" entries", " 必須是「- 項目」的清單");
    return *items;
}

// Only the unquoted words true and false pass, in lower case. A key with a null value is an error
// here, unlike in mapping() and sequence().
std::optional<bool> boolean(const YAMLValue* value, std::string_view path) {
    if (value == nullptr) return std::nullopt;
    const YAMLValue::Scalar* s = value->asScalar();
    if (s != nullptr && !s->quoted) {
        if (s->text == "true") return true;
        if (s->text == "false") return false;
    }
    fail(path, " must be true or false", " 必須是 true 或 false");
}

// Text that names no mode and a value without text end in the same error.
std::optional<InjectionMode> mode(const YAMLValue* value, std::string_view path) {
    if (value == nullptr) return std::nullopt;
    if (const std::string* text = value->string())
        if (std::optional<InjectionMode> m = injectionModeFromRaw(*text)) return m;
    fail(path, " must be clipboard or keys", " 必須是 clipboard 或 keys");
}

std::optional<PasteShortcut> pasteShortcut(const YAMLValue* value, std::string_view path) {
    if (value == nullptr) return std::nullopt;
    if (const std::string* text = value->string())
        if (std::optional<PasteShortcut> s = pasteShortcutFromRaw(*text)) return s;
    fail(path, " must be ctrl+v, ctrl+shift+v or shift+insert",
         " 必須是 ctrl+v、ctrl+shift+v 或 shift+insert");
}

// A quoted number is refused. Absent stays apart from 0, which is a legal value.
std::optional<std::int64_t> integer(const YAMLValue* value, std::string_view path) {
    if (value == nullptr) return std::nullopt;
    const YAMLValue::Scalar* s = value->asScalar();
    if (s != nullptr && !s->quoted)
        if (std::optional<std::int64_t> n = decimal(s->text)) return n;
    fail(path, " must be a whole number of 0 or more", " 必須是 0 以上的整數");
}

std::optional<std::int64_t> delay(const YAMLValue* value, std::string_view path) {
    std::optional<std::int64_t> ms = integer(value, path);
    // 10000 itself passes; integer() has already ruled out negative values.
    if (ms && *ms > maxDelayMs) fail(path, " must not exceed 10000 ms", " 不可超過 10000 毫秒");
    return ms;
}

// Absent, non-text and empty values share one message, so callers get non-empty text or an
// exception.
std::string requiredString(const YAMLValue* value, std::string_view path) {
    const std::string* text = value != nullptr ? value->string() : nullptr;
    if (text == nullptr || text->empty())
        fail(path, " is required and must be non-empty text", " 必填，且必須是非空文字");
    return *text;
}

namespace {

Settings decodeSettings(const YAMLValue* value) {
    // Starts from Config's own defaults, so that they are written in one place; each key found
    // below replaces one of them.
    Settings settings = Config{}.settings;
    std::optional<Table> table =
        mapping(value, "settings",
                {"enabled", "default_mode", "keys_max_length", "pre_paste_delay_ms",
                 "restore_delay_ms", "expand_when_ime_active"});
    if (!table) return settings;
    const Table& t = *table;
    if (auto v = boolean(t["enabled"], "settings.enabled")) settings.enabled = *v;
    if (auto v = mode(t["default_mode"], "settings.default_mode")) settings.defaultMode = *v;
    if (auto v = integer(t["keys_max_length"], "settings.keys_max_length"))
        settings.keysMaxLength = *v;
    if (auto v = delay(t["pre_paste_delay_ms"], "settings.pre_paste_delay_ms"))
        settings.prePasteDelayMs = *v;
    if (auto v = delay(t["restore_delay_ms"], "settings.restore_delay_ms"))
        settings.restoreDelayMs = *v;
    if (auto v = boolean(t["expand_when_ime_active"], "settings.expand_when_ime_active"))
        settings.expandWhenIMEActive = *v;
    return settings;
}

// Items of the lists of entries: a null item is an empty mapping, so that the missing
// required keys are what gets reported.
Table itemTable(const YAMLValue& item, std::string_view path,
                std::initializer_list<std::string_view> allowed) {
    std::optional<Table> table = mapping(&item, path, allowed);
    return table ? std::move(*table) : Table{};
}

void decodeApps(const YAMLValue* value, Config& config) {
    std::optional<Table> apps = mapping(value, "apps", {"blacklist", "overrides"});
    if (!apps) return;

    const YAMLValue::Sequence& blacklist = sequence((*apps)["blacklist"], "apps.blacklist");
    config.blacklist.reserve(blacklist.size());
    for (std::size_t i = 0; i < blacklist.size(); ++i)
        config.blacklist.push_back(requiredString(&blacklist[i], itemPath("apps.blacklist", i)));

    const YAMLValue::Sequence& overrides = sequence((*apps)["overrides"], "apps.overrides");
    config.overrides.reserve(overrides.size());
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        std::string p = itemPath("apps.overrides", i);
        Table t = itemTable(
            overrides[i], p,
            {"bundle_id", "mode", "pre_paste_delay_ms", "restore_delay_ms", "paste_shortcut"});
        AppOverride o;
        // Read first, so a missing bundle_id is reported before a bad value in the item's other
        // keys.
        o.bundleID = requiredString(t["bundle_id"], p + ".bundle_id");
        // Absent keys stay nullopt here and in the fields below; the global values come in later,
        // in Config::policy().
        o.mode = mode(t["mode"], p + ".mode");
        o.prePasteDelayMs = delay(t["pre_paste_delay_ms"], p + ".pre_paste_delay_ms");
        o.restoreDelayMs = delay(t["restore_delay_ms"], p + ".restore_delay_ms");
        o.pasteShortcut = pasteShortcut(t["paste_shortcut"], p + ".paste_shortcut");
        config.overrides.push_back(std::move(o));
    }
}

bool hasControlCharacter(std::string_view text) {
    bool found = false;
    // The callback returns nothing and so cannot stop the walk; once `found` is set, the remaining
    // characters are visited but not tested.
    forEachScalar(text, [&](char32_t c) { found = found || isControl(c); });
    return found;
}

void decodeSnippets(const YAMLValue* value, Config& config) {
    const YAMLValue::Sequence& items = sequence(value, "snippets");
    config.snippets.reserve(items.size());
    // Canonically equivalent triggers are duplicates, so the set holds NFC forms.
    std::unordered_set<std::string> accepted;
    accepted.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string p = itemPath("snippets", i);
        Table t = itemTable(items[i], p, {"trigger", "replace", "mode"});
        std::string triggerPath = p + ".trigger";
        std::string trigger = requiredString(t["trigger"], triggerPath);
        // Counted in graphemes, not bytes: a letter with a combining accent is one. The 64 in the
        // messages repeats maxTriggerLength.
        if (graphemeCount(trigger) > static_cast<std::size_t>(Config::maxTriggerLength))
            fail(triggerPath, " must be at most 64 characters", " 不可超過 64 個字元");
        if (hasControlCharacter(trigger))
            fail(triggerPath, " must not contain line breaks, tabs, or other control characters",
                 " 不可包含換行、Tab 或其他控制字元");
        // insert() gives false for a form already held: é as one code point and as e plus U+0301
        // both become U+00E9. The message shows the trigger as written.
        if (!accepted.insert(toNFC(trigger)).second)
            throw ConfigError(localized(concat({triggerPath, " \"", trigger, "\" is a duplicate"}),
                                        concat({triggerPath, "「", trigger, "」重複"})));

        // requiredString() would not do here: an empty replacement is allowed, and only a missing
        // or non-text one is refused.
        const YAMLValue* replaceValue = t["replace"];
        const std::string* replace = replaceValue != nullptr ? replaceValue->string() : nullptr;
        if (replace == nullptr)
            fail(p, ".replace is required and must be text", ".replace 必填，且必須是文字");

        std::optional<InjectionMode> snippetMode = mode(t["mode"], p + ".mode");
        config.snippets.emplace_back(trigger, *replace, snippetMode);
    }
}

} // namespace

Config config(const YAMLValue& document) {
    Config config;
    std::optional<Table> top = mapping(&document, "", {"settings", "apps", "snippets"});
    // A null document is accepted and yields the defaults, with no warnings.
    if (!top) return config;
    // The sections are decoded in this fixed order, so with errors in two of them the one reported
    // need not be the first in the file.
    config.settings = decodeSettings((*top)["settings"]);
    decodeApps((*top)["apps"], config);
    decodeSnippets((*top)["snippets"], config);

    // The check compares triggers with each other, so it needs the full list and runs after the
    // last snippet has been accepted.
    std::vector<std::string> triggers;
    triggers.reserve(config.snippets.size());
    for (const Snippet& s : config.snippets)
        triggers.emplace_back(s.trigger);
    config.warnings = Config::shadowWarnings(triggers);
    return config;
}

} // namespace Core::Decoder
