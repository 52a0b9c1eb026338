/*
 * Builds the sandbox SDK from the "sandbox" settings and hands it fresh settings whenever the
 * "mediation" section is saved; the subscription made with the first sandbox ends in the
 * destructor.
 */
#include "sdk/mediation/MediationHost.h"

#include "engine/content/ContentReload.h"
#include "engine/core/Engine.h"
#include "sdk/mediation/SandboxMediation.h"

namespace {
SandboxMediation::Config sandboxConfig(engine::Engine& e) {
    const auto& s = e.settings("mediation");
    return SandboxMediation::readConfig(s.is_object() && s.contains("sandbox") ? s.at("sandbox") : nlohmann::json());
}
}  // namespace

MediationHost::~MediationHost() {
    if (!watched_) return;
    if (auto* reload = watched_->findService<engine::ContentReload>()) reload->settingsReloaded.removeAll(this);
}

std::unique_ptr<MediationSdk> MediationHost::makeSandbox(engine::Engine& e) {
    // Subscribes once, however often a sandbox is built.
    if (!watched_) {
        watched_ = &e;
        engine::ContentReload::of(e).settingsReloaded.add(this, [this](const std::string& s) { settingsSaved(s); });
    }
    return std::make_unique<SandboxMediation>(e, sandboxConfig(e));
}

void MediationHost::settingsSaved(const std::string& section) {
    if (section != "mediation") return;
    // The cast fails for an SDK of another type, which then keeps its own behaviour.
    if (auto* sandbox = dynamic_cast<SandboxMediation*>(&sdk())) sandbox->retune(sandboxConfig(*watched_));
}
