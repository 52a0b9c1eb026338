/*
 * Draws random numbers from four 64-bit words of state, the current engine's or else the
 * process's. InitState rewrites all four from one seed, and both Range overloads and value step
 * them through next, so each draw shifts the ones after it.
 */
#include "engine/core/Random.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
// splitmix64-seeded xoshiro256**: fast, and identical on every platform.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
RandomState& state() {
    Engine* e = Engine::currentOrNull();
    return e ? e->randomState() : Random::processState();
}
}  // namespace

RandomState& Random::processState() {
    static RandomState s;
    return s;
}

void Random::InitState(uint64_t seed) {
    uint64_t z = seed;
    for (auto& v : state().s) {
        z += 0x9E3779B97F4A7C15ull;
        uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        v = x ^ (x >> 31);
    }
}

uint64_t Random::next() {
    uint64_t* s = state().s;
    uint64_t result = rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

float Random::value() { return float(next() >> 40) / float(1ull << 24); }

int Random::Range(int lo, int hi) {
    // An empty range returns without a draw, so the sequence does not advance.
    if (hi <= lo) return lo;
    // Widened first: from INT_MIN to INT_MAX the span is 4294967295, too big for an int.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    return int(int64_t(lo) + int64_t(next() % span));
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    float u = float(next() >> 40) / float((1ull << 24) - 1);  // [0, 1] inclusive
    return lo + (hi - lo) * u;
}

}  // namespace engine
