#include "sdk/remoteconfig/RemoteConfigHost.h"

#include "engine/core/Engine.h"
#include "sdk/remoteconfig/RemoteConfigSandbox.h"

RemoteConfigHost::RemoteConfigHost(engine::Engine& e) : engine_(e) {}
RemoteConfigHost::~RemoteConfigHost() = default;

RemoteConfigService& RemoteConfigHost::service() {
    if (!service_)
        service_ = std::make_unique<RemoteConfigSandbox>(engine_.config().dataDir, engine_.settings("remote_config"));
    return *service_;
}

RemoteConfigService& RemoteConfigHost::install(std::unique_ptr<RemoteConfigService> s) {
    service_ = std::move(s);
    return *service_;
}
