/*
 * Carries the load, retry and watch state of one ad format and calls back into the owning
 * controller through member pointers. Failed raises the count and then starts the wait before the
 * retry step, while Loaded clears the count. Watch replaces a watch already running, and the holds
 * stay with the slot until ReleaseScreen.
 */
#include "ads/AdSlot.h"

#include <algorithm>
#include <cmath>

#include "ads/AdController.h"
#include "ads/FullScreenSound.h"
#include "engine/core/Contract.h"
#include "shell/ScreenOverlays.h"

AdSlot::AdSlot(AdController& owner, Step retry, Closed closed, const char* name)
    : owner_(owner), retry_(retry), closed_(closed), name_(name) {}

// The attempt is clamped to 0..6 before the power. Failed passes the count after raising it, so
// the first failure waits 2 s, the third 8 s, and the sixth and later ones 64 s.
float AdSlot::RetryDelay(int attempt) { return float(std::pow(2.0, std::min(6, std::max(attempt, 0)))); }

void AdSlot::Loaded() {
    loading_ = false;
    retryAttempt_ = 0;
}

void AdSlot::LoadFailed(bool retry) {
    loading_ = false;
    Failed(retry);
}

void AdSlot::ShowFailed() { Failed(true); }

void AdSlot::Failed(bool retry) {
    ++retryAttempt_;
    if (retry) owner_.StartCoroutine(RetryAfter(RetryDelay(retryAttempt_)));
}

Routine AdSlot::RetryAfter(float seconds) {
    // Real time: the network comes back whether or not the game stands (the
    // no-connection dialog stops it), and the retry should find it.
    co_await WaitForSecondsRealtime{seconds};
    (owner_.*retry_)();
}

void AdSlot::Watch() {
    if (!KB_CONTRACT(closed_, "{}: a watched ad slot needs its close handler", owner_.path())) return;
    StopWatch();
    watch_ = owner_.StartCoroutine(WatchRoutine());
}

void AdSlot::StopWatch() {
    owner_.StopCoroutine(watch_);
    watch_ = {};
}

Routine AdSlot::WatchRoutine() {
    const double since = Time::realtimeSinceStartup();
    while (!owner_.ForegroundElapsed(since, AdController::kFullScreenTimeout)) co_await NextFrame{};
    // Cleared before the handler runs, so a StopWatch called from there gets an empty handle and
    // not the coroutine still executing here.
    watch_ = {};
    Log::warning(std::string("-------- ") + name_ + " neither closed nor failed: taken as closed --------");
    (owner_.*closed_)(AdInfo{});
}

void AdSlot::HoldScreen(Engine& e, const char* overlay) {
    // The new holds before the old ones go: a repeated request turns nothing off and on.
    HoldSet::Hold sound = FullScreenSound::of(e).hold(overlay);
    HoldSet::Hold screen = ScreenOverlays::of(e).open(overlay);
    sound_ = std::move(sound);
    screen_ = std::move(screen);
}

void AdSlot::HoldClock(Engine& e) { clock_ = ClockHolds::of(e).hold(std::string(name_) + " open"); }

void AdSlot::ReleaseScreen() {
    clock_.release();
    screen_.release();
    sound_.release();
}
