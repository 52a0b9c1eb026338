#include "app/KnockaboutModule.h"

#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "sdk/remoteconfig/RemoteConfigSandbox.h"

void KnockaboutModule::registerAll(engine::App& app) {
    // The remote-configuration source of the desktop sandbox.
    app.commandLine().addOption(
        {"--remote-config", "FILE", "remote-configuration source of the desktop sandbox (default DATA-DIR/remote_config.json)",
         "services"},
        [&app](const std::string& v) {
            if (v.empty()) return std::string("expected a file");
            // Each engine of the run gets the path before its first scene; the last option given wins.
            static const int kSource = 0;
            app.onEngineReady().remove(&kSource);
            app.onEngineReady().add(&kSource, [v](engine::Engine&) { RemoteConfigSandbox::setSourceOverride(v); });
            return std::string();
        });
}
