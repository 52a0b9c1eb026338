#include "engine/platform/WallClock.h"

#include <time.h>

#include <fmt/format.h>

namespace engine {

namespace {
std::optional<int64_t> g_fixed;

timespec now() {
    timespec ts{};
    if (g_fixed) ts.tv_sec = time_t(*g_fixed);
    else clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}
}  // namespace

int64_t WallClock::nowMs() {
    timespec ts = now();
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

double WallClock::nowSeconds() {
    timespec ts = now();
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::string WallClock::stamp() {
    timespec ts = now();
    return fmt::format("{}{:09}", int64_t(ts.tv_sec), long(ts.tv_nsec));
}

void WallClock::setForTest(std::optional<int64_t> seconds) { g_fixed = seconds; }

}  // namespace engine
