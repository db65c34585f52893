// Decoding a configuration file at the size limit, shadowing warnings included.
#include "bench/alloc_counter.h"
#include "core/config/config.h"
#include "core/config/config_file.h"

#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Core::Config;

// About 10,000 snippets with triggers of 2 to 64 characters, filled up to just under the
// 1 MB limit. Long triggers are ";" and syllables from a small set, so they share many
// substrings and most candidates get past the cheap filters; short ones use other
// characters, as a real file's ";d" would otherwise shadow nearly everything. About a
// quarter of the long triggers extend or contain an earlier one and get a warning.
std::string generatedConfig(std::size_t targetBytes) {
    const std::string consonants = "kstnhmyrwgzdbp";
    const std::string vowels = "aeiou";
    const std::string shortCharacters = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    std::mt19937 random(7);
    auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
    auto syllables = [&](std::string& out, std::size_t length) {
        while (out.size() < length) {
            out += pick(consonants);
            out += pick(vowels);
        }
        out.resize(length);
    };

    std::string text = "settings:\n  default_mode: clipboard\n  keys_max_length: 40\nsnippets:\n";
    std::set<std::string> seen;
    std::vector<std::string> longTriggers;
    while (true) {
        std::size_t length = 2 + random() % 63;
        std::string trigger = ";";
        unsigned kind = random() % 20;
        if (length <= 8) {
            while (trigger.size() < length)
                trigger += pick(shortCharacters);
        } else if (kind < 3 && !longTriggers.empty()) { // extends an earlier trigger
            trigger = longTriggers[random() % longTriggers.size()];
            if (trigger.size() >= 64) continue;
            syllables(trigger, std::min<std::size_t>(64, trigger.size() + 1 + random() % 8));
        } else if (kind < 5 && !longTriggers.empty()) { // contains one
            const std::string& inner = longTriggers[random() % longTriggers.size()];
            if (inner.size() > 60) continue;
            syllables(trigger, 1 + random() % (64 - inner.size() - 2));
            trigger += inner;
            trigger += pick(vowels);
        } else {
            syllables(trigger, length);
        }
        if (!seen.insert(trigger).second) continue;
        if (trigger.size() > 8) longTriggers.push_back(trigger);
        std::string entry = "  - trigger: \"" + trigger + "\"\n    replace: \"expansion of " +
                            trigger.substr(0, 12) + " with {{date}}\"\n";
        if (text.size() + entry.size() > targetBytes) break;
        text += entry;
    }
    return text;
}

void BM_ConfigParse1MB(benchmark::State& state) {
    const std::string text = generatedConfig(Core::ConfigFile::maxBytes);
    std::size_t snippets = 0;
    std::size_t warnings = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        std::uint64_t before = VantrelBench::allocationCount();
        Config config = Config::parse(text);
        allocations += VantrelBench::allocationCount() - before;
        snippets = config.snippets.size();
        warnings = config.warnings.size();
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["snippets"] = static_cast<double>(snippets);
    state.counters["warnings"] = static_cast<double>(warnings);
    state.counters["allocs/parse"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ConfigParse1MB)->Unit(benchmark::kMillisecond);

// Nearly no trigger shadowed, and triggers of every length from 8 to 64, so the search
// looks at every candidate of every trigger without stopping early.
void BM_ConfigShadowNoneFound(benchmark::State& state) {
    std::string text = "snippets:\n";
    std::mt19937 random(11);
    std::set<std::string> seen;
    while (seen.size() < 10000) {
        std::string trigger;
        std::size_t length = 8 + random() % 57;
        for (std::size_t i = 0; i < length; ++i)
            trigger += static_cast<char>('a' + random() % 26);
        if (!seen.insert(trigger).second) continue;
        text += "  - trigger: " + trigger + "\n    replace: x\n";
    }
    for (auto _ : state) {
        Config config = Config::parse(text);
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ConfigShadowNoneFound)->Unit(benchmark::kMillisecond);

} // namespace
