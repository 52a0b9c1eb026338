#pragma once
// Per-engine holder of the mediation SDK: the desktop sandbox built from the
// "mediation" settings section unless a test installs another first.
#include <memory>

#include "sdk/mediation/MediationSdk.h"

namespace engine {
class Engine;
}

class MediationHost {
public:
    explicit MediationHost(engine::Engine& e);
    ~MediationHost();

    MediationSdk& sdk();
    // Replaces the SDK; install before anything subscribes to it.
    MediationSdk& install(std::unique_ptr<MediationSdk> sdk);
    template <class S>
    S& install() {
        return static_cast<S&>(install(std::make_unique<S>()));
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<MediationSdk> sdk_;
};
