#include "sdk/attribution/AttributionHost.h"

#include "engine/core/Engine.h"
#include "sdk/attribution/AttributionSandbox.h"

AttributionHost::AttributionHost(engine::Engine& e) : engine_(e) {}
AttributionHost::~AttributionHost() = default;

AttributionService& AttributionHost::service() {
    if (!service_) service_ = std::make_unique<AttributionSandbox>(engine_.config().dataDir);
    return *service_;
}

AttributionService& AttributionHost::install(std::unique_ptr<AttributionService> s) {
    service_ = std::move(s);
    return *service_;
}
