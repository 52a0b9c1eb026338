#include "ads/AdSlot.h"

#include <algorithm>
#include <cmath>

#include "ads/AdController.h"
#include "engine/core/Contract.h"

AdSlot::AdSlot(AdController& owner, Step retry, Closed closed, const char* name)
    : owner_(owner), retry_(retry), closed_(closed), name_(name) {}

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
    if (retry) owner_.Invoke(retry_, RetryDelay(retryAttempt_));
}

void AdSlot::Watch(float timeScale) {
    if (!KB_CONTRACT(closed_, "{}: a watched ad slot needs its close handler", owner_.path())) return;
    StopWatch();
    watch_ = owner_.StartCoroutine(WatchRoutine(timeScale));
}

void AdSlot::StopWatch() {
    owner_.StopCoroutine(watch_);
    watch_ = {};
}

Routine AdSlot::WatchRoutine(float timeScale) {
    const double since = Time::realtimeSinceStartup();
    while (!owner_.ForegroundElapsed(since, AdController::kFullScreenTimeout)) co_await NextFrame{};
    watch_ = {};
    Log::warning(std::string("-------- ") + name_ + " neither closed nor failed: taken as closed --------");
    // The SDK's pause of the game ends with the close that never came.
    Time::setTimeScale(timeScale);
    (owner_.*closed_)(AdInfo{});
}
