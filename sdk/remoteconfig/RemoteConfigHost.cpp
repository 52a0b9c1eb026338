/*
 * Passes the engine's data directory and its "remote_config" settings section to a new desktop
 * sandbox.
 */
#include "sdk/remoteconfig/RemoteConfigHost.h"

#include "engine/core/Engine.h"
#include "sdk/remoteconfig/RemoteConfigSandbox.h"

std::unique_ptr<RemoteConfigService> RemoteConfigHost::makeSandbox(engine::Engine& e) {
    return std::make_unique<RemoteConfigSandbox>(e.config().dataDir, e.settings("remote_config"));
}
