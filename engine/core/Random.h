#pragma once
#include <cstdint>

namespace engine {

struct RandomState {
    uint64_t s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};
};

// The game's random draws, seeded from --seed in headless runs so that the
// same command gives the same run. Each engine draws from its own
// generator (Engine::randomState), which starts as the process's was when
// the engine was made; with no engine current the process's is used.
class Random {
public:
    // Seeds the current engine's generator, or the process's when none is.
    static void InitState(uint64_t seed);
    static RandomState& processState();
    static float value();                          // [0, 1)
    static int Range(int minInclusive, int maxExclusive);  // min when max <= min
    static float Range(float minInclusive, float maxInclusive);
    static uint64_t next();
};

}  // namespace engine
