#include "app/KnockaboutModule.h"

#include "engine/app/App.h"
#include "engine/content/ContentReload.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonDocument.h"
#include "engine/ui/ContentErrorOverlay.h"
#include "sdk/remoteconfig/RemoteConfigSandbox.h"

namespace {
// Content edits show while the game runs: by default in a window on a
// source checkout's content (where content is edited), never headless
// unless asked, since a headless run should repeat exactly.
void startContentWatch(engine::App& app, engine::Engine& engine) {
    const engine::CommandLine& cl = app.commandLine();
    bool on = cl.has("--watch") ||
              (!cl.has("--no-watch") && !app.options().headless && engine::ContentReload::sourceCheckout(engine.contentDir()));
    if (!on) return;
    auto& reload = engine::ContentReload::of(engine);
    if (!app.options().settingsFile.empty()) {
        nlohmann::json overlay;
        std::string error;
        if (engine::JsonDocument::readFile(app.options().settingsFile, overlay, error) && overlay.is_object())
            reload.setSettingsOverlay(overlay);
    }
    if (!reload.watch()) return;
    if (!app.options().headless) engine.service<engine::ContentErrorOverlay>();
}
}  // namespace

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
    app.commandLine().addOption({"--watch", "",
                                 "apply content files saved while the game runs (default: on in a window on a source "
                                 "checkout's content/, off headless)",
                                 "engine"},
                                [](const std::string&) { return std::string(); });
    app.commandLine().addOption({"--no-watch", "", "never apply content saved while the game runs", "engine"},
                                [](const std::string&) { return std::string(); });
    static const int token = 0;  // one hook however often this runs
    app.onEngineReady().remove(&token);
    app.onEngineReady().add(&token, [&app](engine::Engine& e) { startContentWatch(app, e); });
}
