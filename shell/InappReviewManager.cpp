#include "shell/InappReviewManager.h"

#include <memory>

#include "sdk/storereview/StoreReviewService.h"
#include "shell/ScreenOverlays.h"

void InappReviewManager::reflect(Reflector<InappReviewManager>& r) {
    r.method("showRateMenu", &InappReviewManager::showRateMenu);
}

InappReviewManager* InappReviewManager::Runner() { return runner_.get(); }
void InappReviewManager::SetRunner(InappReviewManager* m) {
    if (m) runner_.of(m->engine()) = Ref<InappReviewManager>(m);
    else runner_ = nullptr;
}

void InappReviewManager::OnDestroy() {
    Ref<InappReviewManager>& runner = runner_.of(engine());
    if (runner.get() == this) runner = {};
}

void InappReviewManager::showRateMenu() { StartCoroutine(requireRate()); }

namespace {
// Completions may arrive after the routine's component is gone; they write
// here, which the routine and the service share.
struct ReviewFlow {
    bool requested = false;
    ReviewErrorCode code = ReviewErrorCode::NoError;
    ReviewInfo info;
    bool launched = false;
};
}  // namespace

Routine InappReviewManager::requireRate() {
    co_await WaitForSecondsRealtime{0.1};
    // The store's sheet may be up from the request to the launch's end: no
    // full-screen ad opens over it (the sheet itself stops the game).
    ScreenOverlays::Open sheet = ScreenOverlays::of(engine()).open(ScreenOverlays::kRatingSheet);
    auto flow = std::make_shared<ReviewFlow>();
    StoreReviewService::current().requestReviewFlow([flow](ReviewErrorCode code, ReviewInfo info) {
        flow->code = code;
        flow->info = info;
        flow->requested = true;
    });
    const auto requested = [&flow] { return flow->requested; };
    co_await WaitUntil{requested};
    if (flow->code != ReviewErrorCode::NoError) co_return;
    StoreReviewService::current().launchReviewFlow(flow->info, [flow] { flow->launched = true; });
    const auto launched = [&flow] { return flow->launched; };
    co_await WaitUntil{launched};
}
