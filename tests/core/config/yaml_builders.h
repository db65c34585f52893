#pragma once
// Short spellings for hand-built YAML trees.

#include "core/text/language.h"
#include "core/yaml/yaml_value.h"

#include <string>
#include <utility>
#include <vector>

namespace Core::TestYAML {

inline YAMLValue plain(std::string text) {
    return YAMLValue::scalar(std::move(text), false);
}
inline YAMLValue quoted(std::string text) {
    return YAMLValue::scalar(std::move(text), true);
}
inline YAMLValue null() {
    return YAMLValue::null();
}
inline YAMLValue seq(std::vector<YAMLValue> items) {
    return YAMLValue::sequence(std::move(items));
}
inline YAMLValue map(std::vector<YAMLEntry> entries) {
    return YAMLValue::mapping(std::move(entries));
}

// A snippet item with a plain trigger and replacement.
inline YAMLValue snippet(std::string trigger, std::string replace = "x") {
    return map({{"trigger", plain(std::move(trigger))}, {"replace", plain(std::move(replace))}});
}

// Sets the process language for one scope.
class LanguageScope {
public:
    explicit LanguageScope(Language language) : saved_(Language::current()) {
        Language::setCurrent(language);
    }
    ~LanguageScope() { Language::setCurrent(saved_); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    Language saved_;
};

} // namespace Core::TestYAML
