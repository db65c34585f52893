// Reading a large configuration: a megabyte of snippets in every scalar form.
#include "bench/alloc_counter.h"
#include "core/yaml/mini_yaml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Core::YAMLValue;

struct GeneratedConfig {
    std::string text;
    std::size_t snippets = 0;
};

GeneratedConfig generateConfig(std::size_t targetBytes) {
    std::size_t snippets = 0;
    std::string text = "# Generated configuration\n"
                       "---\n"
                       "settings:\n"
                       "  enabled: true          # master switch\n"
                       "  injection_mode: clipboard\n"
                       "  pre_paste_delay_ms: 30\n"
                       "blacklist:\n"
                       "- com.example.password-manager\n"
                       "- 'com.example.terminal'\n"
                       "apps:\n"
                       "  com.example.editor:\n"
                       "    injection_mode: keys\n"
                       "snippets:\n";
    // The size is tested before each entry, so the text ends at the target or less than one entry
    // past it.
    for (std::size_t i = 0; text.size() < targetBytes; ++i, ++snippets) {
        std::string n = std::to_string(i);
        // Snippet 10 gives 10 % 8 = 2, the single-quoted form. The number in each trigger keeps
        // the triggers distinct.
        switch (i % 8) {
        case 0:
            text += "  - trigger: ;p" + n + "\n    replace: Plain replacement text number " + n +
                    " with some words\n";
            break;
        case 1:
            text += "  - trigger: \";q" + n + "\"\n    replace: \"Line one\\nLine two \\u00e9\\t" +
                    n + "\"\n    mode: keys\n";
            break;
        case 2:
            // In a single-quoted scalar '' stands for one quote: entry 2 reads It's 2 o'clock,
            // without the comment behind it.
            text += "  - trigger: ';s" + n + "'\n    replace: 'It''s " + n +
                    " o''clock'  # a comment\n";
            break;
        case 3:
            // A literal block takes its indentation from its first line, so the two extra spaces
            // before Team belong to the value, as do the line breaks and the blank line.
            text += "  - trigger: \";sig" + n +
                    "\"\n    replace: |\n      Best regards,\n        Team " + n +
                    "\n\n      https://example.com/" + n + "\n";
            break;
        case 4:
            // Folding joins the lines with a space and >- drops the final line break: entry 4
            // becomes "folded text 4 continues here".
            text += "  - trigger: \";f" + n + "\"\n    replace: >-\n      folded text " + n +
                    "\n      continues here\n";
            break;
        case 5:
            text += "  - trigger: \";zh" + n + "\"\n    replace: 你好，世界 " + n +
                    "。這是一段中文替換文字\n";
            break;
        case 6:
            // The quotes are needed, as a plain value starting with { would open a flow mapping.
            text += "\n  # dates\n  - trigger: \";d" + n +
                    "\"\n    replace: \"{{date:yyyy-MM-dd}} " + n + "\"\n    mode: clipboard\n";
            break;
        default:
            text += "  - trigger: \";e" + n + "\"\n    replace: \"\U0001F44D done " + n + "\"\n";
            break;
        }
    }
    return {std::move(text), snippets};
}

void BM_YamlParse1MB(benchmark::State& state) {
    // Static, since the library may call this function several times while it settles on an
    // iteration count.
    static const GeneratedConfig config = generateConfig(1 << 20);
    const std::string& text = config.text;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        std::uint64_t before = VantrelBench::allocationCount();
        // Destroyed at the end of each pass, so the time includes freeing the tree.
        YAMLValue root = Core::MiniYAML::parse(text);
        benchmark::DoNotOptimize(root);
        allocations += VantrelBench::allocationCount() - before;
        if (!root.isMapping()) state.SkipWithError("the generated configuration did not parse");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["snippets"] = static_cast<double>(config.snippets);
    // Holds the total of all passes; kAvgIterations divides it by their number.
    state.counters["allocs/parse"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_YamlParse1MB)->Unit(benchmark::kMillisecond);

} // namespace
