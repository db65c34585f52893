#pragma once
// Counts heap allocations made by this process, so benchmarks can report allocations per
// operation.

#include <cstdint>

namespace VantrelBench {

std::uint64_t allocationCount();

} // namespace VantrelBench
