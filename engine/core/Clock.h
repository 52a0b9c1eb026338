#pragma once
#include <chrono>
#include <ctime>

namespace engine {

// Source of real time. Interactive runs use the steady clock; tests and
// headless runs a manual one, so minutes of game take milliseconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;  // seconds since an arbitrary start
    // Local wall-clock date and time (manual clocks start at a fixed date).
    virtual std::tm localTime() const;
};

class SteadyClock final : public Clock {
public:
    SteadyClock();
    double now() const override;

private:
    std::chrono::steady_clock::time_point start_;
};

class ManualClock final : public Clock {
public:
    double now() const override { return t_; }
    std::tm localTime() const override;
    void advance(double seconds) { t_ += seconds; }
    void set(double seconds) { t_ = seconds; }
    // Wall-clock start of this clock, seconds since the epoch (UTC).
    void setEpoch(std::time_t e) { epoch_ = e; }

private:
    double t_ = 0;
    std::time_t epoch_ = 1798761600;  // 2027-01-01 00:00 UTC
};

}  // namespace engine
