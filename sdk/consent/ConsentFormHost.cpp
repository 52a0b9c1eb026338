/*
 * Builds the desktop consent sandbox from its settings section, read through the sandbox's own
 * parser.
 */
#include "sdk/consent/ConsentFormHost.h"

#include "engine/core/Engine.h"
#include "sdk/consent/ConsentFormSandbox.h"

std::unique_ptr<ConsentFormService> ConsentFormHost::makeSandbox(engine::Engine& e) {
    return std::make_unique<ConsentFormSandbox>(e, ConsentFormSandbox::readConfig(e.settings("consentform")));
}
