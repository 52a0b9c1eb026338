/*
 * Reads the "storereview" settings into a Config and gives it, with the engine, to a new sandbox.
 */
#include "sdk/storereview/StoreReviewHost.h"

#include "engine/core/Engine.h"
#include "sdk/storereview/StoreReviewSandbox.h"

std::unique_ptr<StoreReviewService> StoreReviewHost::makeSandbox(engine::Engine& e) {
    return std::make_unique<StoreReviewSandbox>(e, StoreReviewSandbox::readConfig(e.settings("storereview")));
}
