#include "sdk/appopen/AppOpenHost.h"

#include "engine/core/Engine.h"
#include "sdk/appopen/SandboxAppOpen.h"

AppOpenHost::AppOpenHost(engine::Engine& e) : engine_(e) {}
AppOpenHost::~AppOpenHost() = default;

AppOpenAdSdk& AppOpenHost::sdk() {
    if (!sdk_) {
        const auto& s = engine_.settings("appopen");
        sdk_ = std::make_unique<SandboxAppOpen>(
            engine_, SandboxAppOpen::readConfig(s.is_object() && s.contains("sandbox") ? s.at("sandbox") : nlohmann::json()));
    }
    return *sdk_;
}

AppOpenAdSdk& AppOpenHost::install(std::unique_ptr<AppOpenAdSdk> s) {
    sdk_ = std::move(s);
    return *sdk_;
}
