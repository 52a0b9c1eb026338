#pragma once
// Per-engine holder of the mediation SDK: the desktop sandbox built from the "sandbox"
// object of the "mediation" settings section unless a test installs another first.
#include "sdk/mediation/MediationSdk.h"
#include "sdk/ServiceHost.h"

class MediationHost : public ServiceHost<MediationSdk> {
public:
    using ServiceHost::ServiceHost;
    MediationSdk& sdk() { return service(); }

protected:
    std::unique_ptr<MediationSdk> makeSandbox(engine::Engine& e) override;
};
