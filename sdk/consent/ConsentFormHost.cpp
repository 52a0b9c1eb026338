#include "sdk/consent/ConsentFormHost.h"

#include "engine/core/Engine.h"
#include "sdk/consent/ConsentFormSandbox.h"

ConsentFormHost::ConsentFormHost(engine::Engine& e) : engine_(e) {}
ConsentFormHost::~ConsentFormHost() = default;

ConsentFormService& ConsentFormHost::service() {
    if (!service_)
        service_ = std::make_unique<ConsentFormSandbox>(engine_, ConsentFormSandbox::readConfig(engine_.settings("consentform")));
    return *service_;
}

ConsentFormService& ConsentFormHost::install(std::unique_ptr<ConsentFormService> s) {
    service_ = std::move(s);
    return *service_;
}
