#pragma once
// Per-engine holder of the store review service: the desktop sandbox built from the
// "storereview" settings section unless a test installs another first.
#include "sdk/storereview/StoreReviewService.h"
#include "sdk/ServiceHost.h"

class StoreReviewHost : public ServiceHost<StoreReviewService> {
public:
    using ServiceHost::ServiceHost;

protected:
    std::unique_ptr<StoreReviewService> makeSandbox(engine::Engine& e) override;
};
