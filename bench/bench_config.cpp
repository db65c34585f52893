// Decoding a configuration file at the size limit, shadowing warnings included.
#include "bench/alloc_counter.h"
#include "bench/large_config.h"
#include "core/config/config.h"
#include "core/config/config_file.h"

#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Core::Config;

void BM_ConfigParse1MB(benchmark::State& state) {
    // Built once outside the timed loop, so generating the text does not count towards the parse
    // time.
    const std::string text = VantrelBench::largeConfig(Core::ConfigFile::maxBytes);
    std::size_t snippets = 0;
    std::size_t warnings = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        std::uint64_t before = VantrelBench::allocationCount();
        Config config = Config::parse(text);
        // The counter is read right around the parse, which leaves out allocations made elsewhere
        // in the loop. The time does include destroying config, as it goes out of scope inside the
        // loop.
        allocations += VantrelBench::allocationCount() - before;
        // The text is the same in every iteration, so keeping the last count is enough.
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
    // A fixed seed gives the same triggers in every run, so that results can be compared.
    std::mt19937 random(11);
    std::set<std::string> seen;
    while (seen.size() < 10000) {
        std::string trigger;
        // The remainder is 0 to 56, which gives the lengths 8 to 64.
        std::size_t length = 8 + random() % 57;
        for (std::size_t i = 0; i < length; ++i)
            trigger += static_cast<char>('a' + random() % 26);
        // A repeated trigger is drawn again and not written, so the text ends up with exactly
        // 10000 different ones.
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
