// Writes the configuration the benchmarks parse (about 9,700 snippets, just under the size
// limit) to standard output, for measuring `vantrel run` with it.
#include "bench/large_config.h"
#include "core/config/config_file.h"

#include <iostream>

int main() {
    std::cout << VantrelBench::largeConfig(Core::ConfigFile::maxBytes);
    return std::cout.flush() ? 0 : 1;
}
