#pragma once
// Per-engine holder of the app-open ad SDK: the desktop sandbox built from the "sandbox"
// object of the "appopen" settings section unless a test installs another first.
#include "sdk/appopen/AppOpenAdSdk.h"
#include "sdk/ServiceHost.h"

class AppOpenHost : public ServiceHost<AppOpenAdSdk> {
public:
    using ServiceHost::ServiceHost;
    AppOpenAdSdk& sdk() { return service(); }

protected:
    std::unique_ptr<AppOpenAdSdk> makeSandbox(engine::Engine& e) override;
};
