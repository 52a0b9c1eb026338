#pragma once
// Test double of the store review service: keeps the pending completions so
// a test decides when, and with what, each one arrives.
#include <vector>

#include "sdk/storereview/StoreReviewService.h"

class ScriptedStoreReview : public StoreReviewService {
public:
    void requestReviewFlow(RequestDone done) override;
    void launchReviewFlow(const ReviewInfo& info, LaunchDone done) override;

    // Completes the oldest pending request with `code` (a ticket only on NoError).
    bool completeRequest(ReviewErrorCode code = ReviewErrorCode::NoError);
    // Closes the oldest open review sheet.
    bool completeLaunch();

    int requests = 0;
    std::vector<int> launched;  // ticket ids, in launch order

private:
    std::vector<RequestDone> pendingRequests_;
    std::vector<LaunchDone> pendingLaunches_;
};
