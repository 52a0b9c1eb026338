/*
 * Builds the desktop attribution service, which writes into the engine's configured data folder.
 */
#include "sdk/attribution/AttributionHost.h"

#include "engine/core/Engine.h"
#include "sdk/attribution/AttributionSandbox.h"

std::unique_ptr<AttributionService> AttributionHost::makeSandbox(engine::Engine& e) {
    return std::make_unique<AttributionSandbox>(e.config().dataDir);
}
