/*
 * Reads the system clock, or a fixed test time, through now() into one pair of seconds and
 * nanoseconds, which each public reader then converts to its own unit or text.
 */
#include "engine/platform/WallClock.h"

#include <time.h>

#include <cmath>

#include <fmt/format.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace engine {

namespace {
std::optional<int64_t> g_fixed;

// Seconds kept in 64 bits: the browser build's time_t has 32 and would
// wrap in 2038.
struct Time {
    int64_t tv_sec = 0;
    long tv_nsec = 0;
};

Time now() {
    Time t;
    if (g_fixed) {
        t.tv_sec = *g_fixed;
        return t;
    }
#ifdef __EMSCRIPTEN__
    double ms = emscripten_date_now();
    double s = std::floor(ms / 1000);
    t.tv_sec = int64_t(s);
    // What is left after the whole seconds, in milliseconds, times 1e6: 250 ms gives 250000000 ns.
    t.tv_nsec = long((ms - s * 1000) * 1e6);
#else
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    t.tv_sec = ts.tv_sec;
    t.tv_nsec = ts.tv_nsec;
#endif
    return t;
}
}  // namespace

int64_t WallClock::nowMs() {
    Time ts = now();
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

double WallClock::nowSeconds() {
    Time ts = now();
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::string WallClock::stamp() {
    Time ts = now();
    // Padding to nine digits keeps the order: 5 s and 42 ns gives 5000000042, not 542.
    return fmt::format("{}{:09}", int64_t(ts.tv_sec), long(ts.tv_nsec));
}

void WallClock::setForTest(std::optional<int64_t> seconds) { g_fixed = seconds; }

}  // namespace engine
