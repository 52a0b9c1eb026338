#pragma once
// The main of a benchmark program that builds engines: the modules it links
// register first, as the game's main does, then the benchmarks run.
#include <benchmark/benchmark.h>

#include "tests/support/Modules.h"

namespace testing_support {

inline int benchmarkMain(int argc, char** argv) {
    registerModules();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace testing_support
