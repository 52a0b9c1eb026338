#pragma once
// Per-engine holder of the remote-configuration service: the desktop
// sandbox built from the "remote_config" settings section unless a test
// installs another first.
#include <memory>

#include "sdk/remoteconfig/RemoteConfigService.h"

namespace engine {
class Engine;
}

class RemoteConfigHost {
public:
    explicit RemoteConfigHost(engine::Engine& e);
    ~RemoteConfigHost();

    RemoteConfigService& service();
    RemoteConfigService& install(std::unique_ptr<RemoteConfigService> s);
    template <class S>
    S& install() {
        return static_cast<S&>(install(std::unique_ptr<RemoteConfigService>(std::make_unique<S>())));
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<RemoteConfigService> service_;
};
