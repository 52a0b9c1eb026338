#pragma once
// Per-engine holder of the remote-configuration service: the desktop sandbox built from
// the "remote_config" settings section unless a test installs another first.
#include "sdk/remoteconfig/RemoteConfigService.h"
#include "sdk/ServiceHost.h"

class RemoteConfigHost : public ServiceHost<RemoteConfigService> {
public:
    using ServiceHost::ServiceHost;

protected:
    std::unique_ptr<RemoteConfigService> makeSandbox(engine::Engine& e) override;
};
