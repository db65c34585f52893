#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Core {

struct YAMLEntry;

// A node of the configuration tree. Every scalar stays text: no type resolution.
class YAMLValue {
public:
    struct Scalar {
        std::string text;
        bool quoted = false; // single-, double-quoted or block scalar
        bool operator==(const Scalar&) const = default;
    };
    using Sequence = std::vector<YAMLValue>;
    using Mapping = std::vector<YAMLEntry>;
    struct Null {
        bool operator==(const Null&) const = default;
    };

    // Defined below YAMLEntry: building the variant needs every alternative complete (clang
    // checks this eagerly).
    YAMLValue();
    static YAMLValue scalar(std::string text, bool quoted);
    static YAMLValue sequence(Sequence items);
    static YAMLValue mapping(Mapping entries);
    static YAMLValue null();

    bool isScalar() const { return std::holds_alternative<Scalar>(node_); }
    bool isSequence() const { return std::holds_alternative<Sequence>(node_); }
    bool isMapping() const { return std::holds_alternative<Mapping>(node_); }
    bool isNull() const { return std::holds_alternative<Null>(node_); }

    // Accessors: null for the wrong case, never a throw.
    const Scalar* asScalar() const { return std::get_if<Scalar>(&node_); }
    const std::string* string() const {
        const Scalar* s = asScalar();
        return s != nullptr ? &s->text : nullptr;
    }
    const Sequence* array() const { return std::get_if<Sequence>(&node_); }
    const Mapping* entries() const { return std::get_if<Mapping>(&node_); }
    // The value of the first entry with this key; null when there is none or this is not
    // a mapping.
    const YAMLValue* operator[](std::string_view key) const;

    bool operator==(const YAMLValue& other) const;

private:
    explicit YAMLValue(Scalar s);
    explicit YAMLValue(Sequence s);
    explicit YAMLValue(Mapping m);
    std::variant<Null, Scalar, Sequence, Mapping> node_;
};

struct YAMLEntry {
    std::string key; // already unquoted
    YAMLValue value;
    bool operator==(const YAMLEntry&) const = default;
};

inline YAMLValue::YAMLValue() : node_(Null{}) {}
inline YAMLValue::YAMLValue(Scalar s) : node_(std::move(s)) {}
inline YAMLValue::YAMLValue(Sequence s) : node_(std::move(s)) {}
inline YAMLValue::YAMLValue(Mapping m) : node_(std::move(m)) {}
inline YAMLValue YAMLValue::scalar(std::string text, bool quoted) {
    return YAMLValue(Scalar{std::move(text), quoted});
}
inline YAMLValue YAMLValue::sequence(Sequence items) {
    return YAMLValue(std::move(items));
}
inline YAMLValue YAMLValue::mapping(Mapping entries) {
    return YAMLValue(std::move(entries));
}
inline YAMLValue YAMLValue::null() {
    return YAMLValue();
}

inline const YAMLValue* YAMLValue::operator[](std::string_view key) const {
    const Mapping* m = entries();
    if (m == nullptr) return nullptr;
    for (const YAMLEntry& e : *m)
        if (e.key == key) return &e.value;
    return nullptr;
}

inline bool YAMLValue::operator==(const YAMLValue& other) const {
    return node_ == other.node_;
}

} // namespace Core
