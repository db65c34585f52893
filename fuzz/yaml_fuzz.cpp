// Any byte sequence must give a tree or one YAMLError, in either language.
#include "core/text/language.h"
#include "core/yaml/mini_yaml.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Deeper than the reader allows means the depth limit failed.
int depthOf(const ExpanderCore::YAMLValue& value) {
    int deepest = 0;
    if (const auto* items = value.array())
        for (const auto& item : *items)
            deepest = std::max(deepest, depthOf(item));
    else if (const auto* entries = value.entries())
        for (const auto& entry : *entries)
            deepest = std::max(deepest, depthOf(entry.value));
    else
        return 0;
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ExpanderCore;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte picks the language, so both message tables are exercised.
    Language::setCurrent(size > 0 && (data[0] & 1) ? Language::traditionalChinese
                                                   : Language::english);
    try {
        YAMLValue root = MiniYAML::parse(text);
        if (root.isScalar()) std::abort();
        if (depthOf(root) > MiniYAML::maxDepth) std::abort();
        if (!(root == root)) std::abort();
    } catch (const YAMLError& error) {
        if (error.line() < 1) std::abort();
        if (error.message().empty()) std::abort();
        (void)error.description();
    }
    return 0;
}
