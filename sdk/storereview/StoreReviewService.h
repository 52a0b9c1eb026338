#pragma once
// The store's review service: the game asks for a review flow and, when the
// store grants one, launches it; the store alone decides whether a review
// sheet appears and never tells the game what the player chose.
// Implementations: StoreReviewSandbox (desktop, a sheet drawn in the
// window), ScriptedStoreReview (tests); StoreReviewHost picks the current
// engine's one. Completions arrive on the main thread, never inside the call.
#include <functional>

enum class ReviewErrorCode {
    NoError = 0,
    PlayStoreNotFound = -1,   // no store on this device
    InvalidRequest = -2,
    InternalError = -100,
};

// Ticket of one granted flow; only the service that made it can launch it.
struct ReviewInfo {
    int id = 0;
};

class StoreReviewService {
public:
    using RequestDone = std::function<void(ReviewErrorCode, ReviewInfo)>;
    using LaunchDone = std::function<void()>;

    virtual ~StoreReviewService() = default;

    virtual void requestReviewFlow(RequestDone done) = 0;
    virtual void launchReviewFlow(const ReviewInfo& info, LaunchDone done) = 0;

    static StoreReviewService& current();
};
