#pragma once
// Per-engine holder of the consent-form service: the desktop sandbox built from the
// "consentform" settings section unless a test installs another first.
#include "sdk/consent/ConsentFormService.h"
#include "sdk/ServiceHost.h"

class ConsentFormHost : public ServiceHost<ConsentFormService> {
public:
    using ServiceHost::ServiceHost;

protected:
    std::unique_ptr<ConsentFormService> makeSandbox(engine::Engine& e) override;
};
