#pragma once
#include <cstdint>

namespace engine {

// The game's random draws: one process-wide generator, seeded from
// --seed in headless runs so that the same command gives the same run.
class Random {
public:
    static void InitState(uint64_t seed);
    static float value();                          // [0, 1)
    static int Range(int minInclusive, int maxExclusive);  // min when max <= min
    static float Range(float minInclusive, float maxInclusive);
    static uint64_t next();
};

}  // namespace engine
