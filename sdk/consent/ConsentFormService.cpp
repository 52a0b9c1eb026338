/*
 * Turns the status and stored answer of the active implementation into the permissions handed to
 * analytics and ad networks; current finds that implementation through the engine's host.
 */
#include "sdk/consent/ConsentFormService.h"

#include "engine/core/Engine.h"
#include "sdk/consent/ConsentFormHost.h"

ConsentChoice ConsentFormService::effectiveConsent() const {
    // Tested before the answer, so a stored refusal has no effect while the status is NotRequired.
    if (consentStatus() == ConsentInformationStatus::NotRequired) return ConsentChoice::all(true);
    if (auto c = choice()) return *c;
    return ConsentChoice::all(false);
}

AnalyticsService::ConsentMap ConsentFormService::analyticsConsent() const {
    ConsentChoice c = effectiveConsent();
    auto s = [](bool granted) { return granted ? ConsentStatus::Granted : ConsentStatus::Denied; };
    return {{ConsentType::AdUserData, s(c.adUserData)},
            {ConsentType::AnalyticsStorage, s(c.analyticsStorage)},
            {ConsentType::AdPersonalization, s(c.adPersonalization)},
            {ConsentType::AdStorage, s(c.adStorage)}};
}

ConsentFormService& ConsentFormService::current() { return engine::Engine::current().service<ConsentFormHost>().service(); }
