#include "app/KnockaboutModule.h"

#include "engine/app/App.h"
#include "sdk/remoteconfig/RemoteConfigSandbox.h"

void KnockaboutModule::registerAll(engine::App& app) {
    // The remote-configuration source of the desktop sandbox.
    app.commandLine().addOption(
        {"--remote-config", "FILE", "remote-configuration source of the desktop sandbox (default DATA-DIR/remote_config.json)",
         "services"},
        [](const std::string& v) {
            if (v.empty()) return std::string("expected a file");
            RemoteConfigSandbox::setSourceOverride(v);
            return std::string();
        });
}
