#pragma once
// Per-engine holder of the mediation SDK: the desktop sandbox built from the "sandbox"
// object of the "mediation" settings section unless a test installs another first.
// A saved "mediation" settings file retunes the sandbox's ad formats at once.
#include <string>

#include "sdk/mediation/MediationSdk.h"
#include "sdk/ServiceHost.h"

class MediationHost : public ServiceHost<MediationSdk> {
public:
    using ServiceHost::ServiceHost;
    ~MediationHost() override;
    MediationSdk& sdk() { return service(); }

protected:
    std::unique_ptr<MediationSdk> makeSandbox(engine::Engine& e) override;

private:
    void settingsSaved(const std::string& section);
    engine::Engine* watched_ = nullptr;  // whose content reload this host hears
};
