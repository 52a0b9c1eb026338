/*
 * Decides by chance which faults the sandbox suffers and counts them. The yes-or-no draws share
 * one generator, so the same seed repeats the same faults only if the calls come in the same
 * order.
 */
#include "sdk/mediation/SandboxFaults.h"

#include <algorithm>

#include <fmt/format.h>

SandboxFaults::SandboxFaults(Config cfg, unsigned seed) : cfg_(cfg), rng_(seed) {}

std::string SandboxFaults::Tally::describe() const {
    return fmt::format("{} load failures, {} show failures, {} duplicate rewards, {} late rewards, {} pauses "
                       "({} callbacks held), {} drops, {} delayed callbacks",
                       loadFailures, showFailures, duplicateRewards, lateRewards, pauses, heldCallbacks, drops, latencies);
}

// A rate of zero or less takes no draw and so leaves the generator where it was.
bool SandboxFaults::chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

double SandboxFaults::within(double seconds) {
    return seconds > 0 ? std::uniform_real_distribution<double>(0, seconds)(rng_) : 0;
}

double SandboxFaults::latency() {
    if (!cfg_.enabled || cfg_.latencySeconds <= 0) return 0;
    // Counts the draw itself, however short the delay turns out.
    ++tally_.latencies;
    return within(cfg_.latencySeconds);
}

bool SandboxFaults::inject(double rate, int& count) {
    if (!cfg_.enabled || !chance(rate)) return false;
    ++count;
    return true;
}

bool SandboxFaults::failLoad() { return inject(cfg_.loadFailureRate, tally_.loadFailures); }
bool SandboxFaults::failShow() { return inject(cfg_.showFailureRate, tally_.showFailures); }
bool SandboxFaults::lateReward() { return inject(cfg_.lateRewardRate, tally_.lateRewards); }
bool SandboxFaults::pause() { return inject(cfg_.pauseRate, tally_.pauses); }
bool SandboxFaults::drop() { return inject(cfg_.dropRate, tally_.drops); }

// Counts one fault whether 1, 2 or 3 extra callbacks come of it.
int SandboxFaults::extraRewardCallbacks() {
    return inject(cfg_.duplicateRewardRate, tally_.duplicateRewards) ? std::uniform_int_distribution<int>(1, 3)(rng_) : 0;
}

double SandboxFaults::lateRewardDelay() { return within(cfg_.lateRewardSeconds); }

// With pauseSeconds 3 this is 0.1 plus 0..2.9; a setting below 0.1 still gives 0.1.
double SandboxFaults::pauseLength() { return 0.1 + within(std::max(cfg_.pauseSeconds - 0.1, 0.0)); }

bool SandboxFaults::holdWhilePaused() { return cfg_.enabled && chance(cfg_.holdWhilePausedRate); }
