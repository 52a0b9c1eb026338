#pragma once
// The consent-form service of the app-open ad SDK as the app sees it: it
// learns whether the player must be asked, loads and shows the form, and
// keeps the player's answer across launches. Callbacks run on the main
// thread. Implementations: ConsentFormSandbox (desktop), ScriptedConsentForm
// (tests); ConsentFormHost picks the current engine's one.
#include <functional>
#include <memory>
#include <optional>

#include "sdk/analytics/AnalyticsService.h"
#include "sdk/consent/ConsentForm.h"
#include "sdk/consent/ConsentTypes.h"

class ConsentFormService {
public:
    virtual ~ConsentFormService() = default;

    // Ends in one `done`: no error, or what went wrong.
    virtual void update(const ConsentRequestParameters& params, std::function<void(std::optional<FormError>)> done) = 0;
    virtual ConsentInformationStatus consentStatus() const = 0;
    // Ends in one `done` with a form, or none and (usually) an error.
    virtual void loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) = 0;
    // Forgets the stored answer.
    virtual void reset() = 0;
    // The player's stored answer; none before the first.
    virtual std::optional<ConsentChoice> choice() const = 0;

    // What the app may pass on to the networks: everything granted where
    // consent is not required, else the player's answer, and nothing
    // granted while the player has not answered.
    ConsentChoice effectiveConsent() const;
    // effectiveConsent in the analytics service's form, kinds in its order.
    AnalyticsService::ConsentMap analyticsConsent() const;
    // The mediation network's one user-consent switch: personalised ads.
    bool mediationConsent() const { return effectiveConsent().adPersonalization; }

    // The current engine's service (see ConsentFormHost).
    static ConsentFormService& current();
};
