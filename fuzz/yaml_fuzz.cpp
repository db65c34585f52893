// Any byte sequence must give a tree or one YAMLError, in either language.
#include "core/text/language.h"
#include "core/text/utf8.h"
#include "core/yaml/mini_yaml.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The nesting depth, or -1 when a text in the tree is not valid UTF-8 (ill-formed input is
// repaired on the way in, so nothing ill-formed may come out).
int check(const Core::YAMLValue& value) {
    using Core::isValidUtf8;
    int deepest = 0;
    if (const auto* items = value.array()) {
        for (const auto& item : *items) {
            int d = check(item);
            if (d < 0) return -1;
            deepest = std::max(deepest, d);
        }
    } else if (const auto* entries = value.entries()) {
        for (const auto& entry : *entries) {
            int d = check(entry.value);
            if (d < 0 || !isValidUtf8(entry.key)) return -1;
            deepest = std::max(deepest, d);
        }
    } else {
        const std::string* text = value.string();
        return text != nullptr && !isValidUtf8(*text) ? -1 : 0;
    }
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Core;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte picks the language, so both message tables are exercised.
    Language::setCurrent(size > 0 && (data[0] & 1) ? Language::traditionalChinese
                                                   : Language::english);
    try {
        YAMLValue root = MiniYAML::parse(text);
        if (root.isScalar()) std::abort();
        int depth = check(root);
        if (depth < 0 || depth > MiniYAML::maxDepth) std::abort();
        if (!(root == root)) std::abort();
    } catch (const YAMLError& error) {
        if (error.line() < 1) std::abort();
        if (error.message().empty() || !isValidUtf8(error.message())) std::abort();
        (void)error.description();
    }
    return 0;
}
