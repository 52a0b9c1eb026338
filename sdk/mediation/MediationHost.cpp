#include "sdk/mediation/MediationHost.h"

#include "engine/core/Engine.h"
#include "sdk/mediation/SandboxMediation.h"

MediationHost::MediationHost(engine::Engine& e) : engine_(e) {}
MediationHost::~MediationHost() = default;

MediationSdk& MediationHost::sdk() {
    if (!sdk_) {
        const auto& s = engine_.settings("mediation");
        sdk_ = std::make_unique<SandboxMediation>(
            engine_, SandboxMediation::readConfig(s.is_object() && s.contains("sandbox") ? s.at("sandbox") : nlohmann::json()));
    }
    return *sdk_;
}

MediationSdk& MediationHost::install(std::unique_ptr<MediationSdk> sdk) {
    sdk_ = std::move(sdk);
    return *sdk_;
}
