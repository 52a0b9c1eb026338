/*
 * Builds the desktop ad sandbox from the engine's settings; a missing "sandbox" object becomes
 * null, which readConfig answers with defaults.
 */
#include "sdk/appopen/AppOpenHost.h"

#include "engine/core/Engine.h"
#include "sdk/appopen/SandboxAppOpen.h"

std::unique_ptr<AppOpenAdSdk> AppOpenHost::makeSandbox(engine::Engine& e) {
    const auto& s = e.settings("appopen");
    return std::make_unique<SandboxAppOpen>(
        e, SandboxAppOpen::readConfig(s.is_object() && s.contains("sandbox") ? s.at("sandbox") : nlohmann::json()));
}
