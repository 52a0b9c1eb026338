/*
 * Parks each completion until the test releases it, oldest first, with requests and launches
 * waiting in separate queues.
 */
#include "sdk/storereview/ScriptedStoreReview.h"

void ScriptedStoreReview::requestReviewFlow(RequestDone done) {
    ++requests;
    pendingRequests_.push_back(std::move(done));
}

void ScriptedStoreReview::launchReviewFlow(const ReviewInfo& info, LaunchDone done) {
    // Recorded as given, without checking that the ticket was granted.
    launched.push_back(info.id);
    pendingLaunches_.push_back(std::move(done));
}

bool ScriptedStoreReview::completeRequest(ReviewErrorCode code) {
    if (pendingRequests_.empty()) return false;
    // Taken out of the queue before it runs, so the completion may itself start another request.
    RequestDone done = std::move(pendingRequests_.front());
    pendingRequests_.erase(pendingRequests_.begin());
    done(code, ReviewInfo{code == ReviewErrorCode::NoError ? requests : 0});
    return true;
}

bool ScriptedStoreReview::completeLaunch() {
    if (pendingLaunches_.empty()) return false;
    LaunchDone done = std::move(pendingLaunches_.front());
    pendingLaunches_.erase(pendingLaunches_.begin());
    done();
    return true;
}
