#include "engine/core/Clock.h"

namespace engine {

std::tm Clock::localTime() const {
    std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

SteadyClock::SteadyClock() : start_(std::chrono::steady_clock::now()) {}

double SteadyClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::tm ManualClock::localTime() const {
    // Manual runs are reproducible: a fixed date plus elapsed time, in UTC.
    std::time_t t = epoch_ + std::time_t(t_);
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
}

}  // namespace engine
