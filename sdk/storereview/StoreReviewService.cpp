/*
 * Asks the current engine for its review host and returns that host's service.
 */
#include "sdk/storereview/StoreReviewService.h"

#include "engine/core/Engine.h"
#include "sdk/storereview/StoreReviewHost.h"

StoreReviewService& StoreReviewService::current() { return engine::Engine::current().service<StoreReviewHost>().service(); }
