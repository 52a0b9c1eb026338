#include "sdk/storereview/StoreReviewHost.h"

#include "engine/core/Engine.h"
#include "sdk/storereview/StoreReviewSandbox.h"

StoreReviewHost::StoreReviewHost(engine::Engine& e) : engine_(e) {}
StoreReviewHost::~StoreReviewHost() = default;

StoreReviewService& StoreReviewHost::service() {
    if (!service_)
        service_ = std::make_unique<StoreReviewSandbox>(engine_, StoreReviewSandbox::readConfig(engine_.settings("storereview")));
    return *service_;
}

StoreReviewService& StoreReviewHost::install(std::unique_ptr<StoreReviewService> s) {
    service_ = std::move(s);
    return *service_;
}
