#pragma once
// Per-engine holder of the consent-form service: the desktop sandbox built
// from the "consentform" settings section unless a test installs another.
#include <memory>

#include "sdk/consent/ConsentFormService.h"

namespace engine {
class Engine;
}

class ConsentFormHost {
public:
    explicit ConsentFormHost(engine::Engine& e);
    ~ConsentFormHost();

    ConsentFormService& service();
    ConsentFormService& install(std::unique_ptr<ConsentFormService> s);
    template <class S>
    S& install() {
        return static_cast<S&>(install(std::make_unique<S>()));
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<ConsentFormService> service_;
};
