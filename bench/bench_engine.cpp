// Cost of one keystroke as the number of snippets grows.
#include "bench/alloc_counter.h"
#include "core/engine/expansion_engine.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace Core;

const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789;.,-"; // 40 letters

void BM_EngineKeystroke(benchmark::State& state) {
    // The fixed seed gives the same triggers and keystrokes on each run, so timings stay
    // comparable.
    std::mt19937 rng(42);
    std::vector<Snippet> snippets;
    for (int i = 0; i < state.range(0); ++i) {
        std::string trigger;
        // The remainder is 0 to 10, so lengths run from 2 to 12; repeated triggers are not
        // filtered out.
        const int length = 2 + static_cast<int>(rng() % 11);
        for (int k = 0; k < length; ++k)
            trigger += kAlphabet[rng() % kAlphabet.size()];
        snippets.push_back({trigger, "Replacement text number " + std::to_string(i), std::nullopt});
    }
    ExpansionEngine engine(snippets);

    // Built ahead of the timed loop, so that making the events does not count towards a keystroke.
    std::vector<InputEvent> stream;
    for (int i = 0; i < 4096; ++i)
        stream.push_back(
            InputEvent::character(std::string(1, kAlphabet[rng() % kAlphabet.size()])));

    std::size_t i = 0;
    std::int64_t matches = 0;
    // Read after the setup, whose allocations would otherwise swamp the figure.
    const std::uint64_t allocationsBefore = VantrelBench::allocationCount();
    for (auto _ : state) {
        auto match = engine.handle(stream[i]);
        matches += match.has_value();
        benchmark::DoNotOptimize(match);
        // Wraps because 4096 is a power of two: 4095 + 1 = 4096, and 4096 & 4095 = 0. The stream's
        // length and this mask must change together.
        i = (i + 1) & 4095;
    }
    const std::uint64_t allocations = VantrelBench::allocationCount() - allocationsBefore;
    state.counters["allocs_per_key"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["matches_per_key"] =
        static_cast<double>(matches) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EngineKeystroke)->Arg(10)->Arg(1000)->Arg(10000);

} // namespace
