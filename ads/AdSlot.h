#pragma once
// One ad format as the ad controller drives it, written once for banners,
// interstitials and rewarded ads: whether a load is in flight, the failures
// since the last success with the capped doubling back-off before the retry
// (2, 4, ... 64 s of real time), and, for the full-screen formats, the watch that takes
// an ad that neither closes nor fails within AdController::kFullScreenTimeout
// of foreground time as closed.
#include "engine/Prelude.h"

class AdController;
struct AdInfo;

class AdSlot {
public:
    using Step = void (AdController::*)();
    using Closed = void (AdController::*)(const AdInfo&);
    // `retry` loads this format again after the back-off; `closed` is its
    // close handler, which a lost full-screen ad gets; `name` starts the
    // watch's log line ("Interstitial", "Rewarded ad").
    AdSlot(AdController& owner, Step retry, Closed closed = nullptr, const char* name = "");
    AdSlot(const AdSlot&) = delete;
    AdSlot& operator=(const AdSlot&) = delete;

    // Retry delay after the n-th consecutive failure: 2^min(6, n) seconds.
    static float RetryDelay(int attempt);

    bool loading() const { return loading_; }
    int retryAttempt() const { return retryAttempt_; }

    void LoadStarted() { loading_ = true; }
    void LoadEnded() { loading_ = false; }
    // A success: the back-off starts over.
    void Loaded();
    // A failed load (the load is over) or a failed show: counted, and the
    // retry follows after the back-off unless `retry` is false.
    void LoadFailed(bool retry = true);
    void ShowFailed();

    // The full-screen ad is on its way.
    void Watch();
    void StopWatch();

    // What a full-screen ad of this format holds from its request to its
    // end: the game's sound and the screen (`overlay` names it); from the
    // show on, the game clock too.
    void HoldScreen(Engine& e, const char* overlay);
    void HoldClock(Engine& e);
    void ReleaseScreen();
    bool holdsScreen() const { return bool(screen_); }

private:
    Routine WatchRoutine();
    Routine RetryAfter(float seconds);
    void Failed(bool retry);

    AdController& owner_;
    Step retry_;
    Closed closed_;
    const char* name_;
    bool loading_ = false;
    int retryAttempt_ = 0;
    Coroutine watch_;
    HoldSet::Hold sound_, screen_, clock_;
};
