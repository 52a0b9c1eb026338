#pragma once
// The misbehaving network of the mediation sandbox: the faults a real
// network shows now and then, drawn from one seeded generator so a run can
// be repeated. Nothing is injected unless "enabled" is set.
//
// Settings: object "faults" of the "mediation.sandbox" section (read by
// SandboxMediation::readConfig). Rates are
// chances 0..1, times real seconds. Typical values: a few tenths of a second
// of latency, one load in ten failing, one show in twenty failing or
// dropping.
#include <random>
#include <string>

class SandboxFaults {
public:
    struct Config {
        bool enabled = false;
        double latencySeconds = 0.15;      // every callback waits 0..this long
        double loadFailureRate = 0.1;      // a load fails whatever the fill
        double showFailureRate = 0.05;     // a show fails
        double duplicateRewardRate = 0.1;  // the reward callback comes 2 to 4 times
        double lateRewardRate = 0.1;       // the reward callback comes after the close ...
        double lateRewardSeconds = 0.3;    // ... by 0..this long
        double pauseRate = 0.1;            // the application goes to the background during an ad or just after ...
        double pauseSeconds = 3;           // ... for 0.1..this long
        double holdWhilePausedRate = 0.5;  // a pause holds callbacks until the resume (else they come while paused)
        double dropRate = 0.03;            // the network drops an open ad: it goes, no close event
    };
    // How many of each fault were injected.
    struct Tally {
        int latencies = 0, loadFailures = 0, showFailures = 0, duplicateRewards = 0, lateRewards = 0, pauses = 0,
            heldCallbacks = 0, drops = 0;
        // Faults of the network (held callbacks count with their pause).
        int total() const { return loadFailures + showFailures + duplicateRewards + lateRewards + pauses + drops; }
        std::string describe() const;
    };

    SandboxFaults(Config cfg, unsigned seed);

    bool enabled() const { return cfg_.enabled; }
    const Config& config() const { return cfg_; }
    const Tally& tally() const { return tally_; }

    // Each draw answers "no" (or 0) while disabled.
    double latency();            // extra seconds before a callback is raised
    bool failLoad();
    bool failShow();
    int extraRewardCallbacks();  // 0, or 1..3 duplicates
    bool lateReward();
    double lateRewardDelay();    // seconds after the close
    bool pause();
    double pauseLength();
    bool holdWhilePaused();      // drawn once per pause
    void countHeld() { ++tally_.heldCallbacks; }
    bool drop();
    // A moment in 0..seconds (where in an ad a pause or a drop strikes).
    double within(double seconds);

private:
    bool chance(double p);
    // A fault at `rate`, counted in `count`.
    bool inject(double rate, int& count);

    Config cfg_;
    std::mt19937 rng_;
    Tally tally_;
};
