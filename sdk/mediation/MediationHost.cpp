/*
 * Builds the desktop mediation sandbox; without a "sandbox" entry in an object section, its parser
 * is given null.
 */
#include "sdk/mediation/MediationHost.h"

#include "engine/core/Engine.h"
#include "sdk/mediation/SandboxMediation.h"

std::unique_ptr<MediationSdk> MediationHost::makeSandbox(engine::Engine& e) {
    const auto& s = e.settings("mediation");
    return std::make_unique<SandboxMediation>(
        e, SandboxMediation::readConfig(s.is_object() && s.contains("sandbox") ? s.at("sandbox") : nlohmann::json()));
}
