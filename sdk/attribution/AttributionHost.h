#pragma once
// Per-engine holder of the attribution service: the desktop sandbox writing to the data
// folder unless a test installs another first.
#include "sdk/attribution/AttributionService.h"
#include "sdk/ServiceHost.h"

class AttributionHost : public ServiceHost<AttributionService> {
public:
    using ServiceHost::ServiceHost;

protected:
    std::unique_ptr<AttributionService> makeSandbox(engine::Engine& e) override;
};
