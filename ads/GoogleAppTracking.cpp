/*
 * Runs the start-up consent flow as a chain of callbacks: start the app-open SDK, update the
 * consent information, load the form, show it, and pass the answer to the analytics, attribution
 * and ad services. Each step starts the next from its own answer. A failure or a skipped step goes
 * straight to switchToPluginScene, so an error reported at any step still moves the game on to the
 * next scene.
 */
#include "ads/GoogleAppTracking.h"

#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "ads/GoogleAppTrackingConstants.h"
#include "sdk/analytics/AnalyticsService.h"
#include "sdk/appopen/AppOpenAdSdk.h"
#include "sdk/attribution/AttributionService.h"
#include "sdk/consent/ConsentFormService.h"
#include "sdk/mediation/MediationSdk.h"

namespace GpAppTrackingg {

void GoogleAppTracking::reflect(Reflector<GoogleAppTracking>& r) {
    r.field("shouldShowAppTracking", &GoogleAppTracking::shouldShowAppTracking)
        .field("debugGeography", &GoogleAppTracking::debugGeography)
        .field("tagForUnderAgeOfConsent", &GoogleAppTracking::tagForUnderAgeOfConsent)
        .method("showGoogleConsent", &GoogleAppTracking::showGoogleConsent)
        .method("ResetConsentInformation", &GoogleAppTracking::ResetConsentInformation);
}

namespace {
// The simulator's id comes first, followed by at most one phone, the first configured. With no
// phones configured the list holds the simulator alone.
std::vector<std::string> testDeviceIds() {
    std::vector<std::string> ids{GoogleAppTracking::kSimulatorId};
    auto phones = AdsIds::TestDeviceIds();
    if (!phones.empty()) ids.push_back(phones.front());
    return ids;
}

}  // namespace

// Filled in Awake because the chain begun in Start reads it in UpdateConsentInformation.
void GoogleAppTracking::Awake() { TEST_DEVICE_IDS = testDeviceIds(); }

void GoogleAppTracking::Start() { initializeAdmob(); }

void GoogleAppTracking::initializeAdmob() {
    if (isInitialized) return switchToPluginScene();
    AppOpenAdSdk& sdk = AppOpenAdSdk::current();
    sdk.setAppPauseOnBackground(true);
    sdk.setRaiseAdEventsOnMainThread(true);
    sdk.setRequestConfiguration(testDeviceIds());
    sdk.setConsent(ConsentFormService::current().mediationConsent());
    Log::info("Initializing the app-open ad SDK.");
    // The callbacks in this chain capture a Ref and stop when it gives null, so an answer that
    // arrives after the component is gone does not touch it.
    Ref<GoogleAppTracking> self(this);
    sdk.initialize([self](std::optional<AppOpenInitStatus> status) {
        GoogleAppTracking* t = self.get();
        if (!t) return;
        // isInitialized stays false on this path, and the consent form is not offered.
        if (!status) {
            Log::error("The app-open ad SDK failed to initialize.");
            return t->switchToPluginScene();
        }
        for (auto& [name, state] : status->adapters) Log::infof("Adapter {} is {}", name, state);
        Log::info("The app-open ad SDK initialization is complete.");
        t->isInitialized = true;
        t->showGoogleConsent();
    });
}

void GoogleAppTracking::showGoogleConsent() {
    // Leaves the consent steps out when they are switched off in the component's settings or
    // already recorded as shown.
    if (!shouldShowAppTracking || GoogleAppTrackingConstants::hasShownGpAppTrackiing()) return switchToPluginScene();
    AppOpenAdSdk& sdk = AppOpenAdSdk::current();
    sdk.setRaiseAdEventsOnMainThread(true);
    sdk.setAppPauseOnBackground(true);
    UpdateConsentInformation();
}

void GoogleAppTracking::UpdateConsentInformation() {
    Log::info("Updating consent information.");
    ConsentRequestParameters p;
    p.consentDebugSettings.debugGeography = debugGeography;
    p.consentDebugSettings.testDeviceHashedIds = TEST_DEVICE_IDS;
    p.tagForUnderAgeOfConsent = tagForUnderAgeOfConsent;
    Ref<GoogleAppTracking> self(this);
    ConsentFormService::current().update(p, [self](std::optional<FormError> error) {
        GoogleAppTracking* t = self.get();
        if (!t) return;
        if (error) {
            Log::error("Failed to update consent information with error: " + error->message);
            return t->switchToPluginScene();
        }
        Log::infof("Consent information updated to {}. You may load the consent form.",
                   engine::enumName(ConsentFormService::current().consentStatus()));
        t->LoadConsentForm();
    });
}

void GoogleAppTracking::LoadConsentForm() {
    Log::info("Loading consent form.");
    Ref<GoogleAppTracking> self(this);
    ConsentFormService::current().loadForm([self](std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
        GoogleAppTracking* t = self.get();
        if (!t) return;
        if (!form) {
            Log::error("Failed to load consent form with error: " + (error ? error->message : std::string("Unknown error")));
            return t->switchToPluginScene();
        }
        // Kept in the member because ShowConsentForm takes the form from there, and the form has
        // to outlast this callback while it is on screen.
        t->_consentForm = std::move(form);
        Log::info("Consent form is loaded and is ready to show.");
        t->ShowConsentForm();
    });
}

void GoogleAppTracking::ShowConsentForm() {
    if (!_consentForm) return switchToPluginScene();
    Ref<GoogleAppTracking> self(this);
    _consentForm->show([self](std::optional<FormError> error) {
        GoogleAppTracking* t = self.get();
        if (!t) return;
        if (error) {
            Log::error("Failed to show consent form with error: " + error->message);
        } else {
            // The player's answer, not a blanket grant.
            ConsentFormService& consent = ConsentFormService::current();
            AnalyticsService::current().setConsent(consent.analyticsConsent());
            AttributionService::current().setConsent(consent.effectiveConsent());
            AppOpenAdSdk::current().setConsent(consent.mediationConsent());
            // Reached only when the form ended without an error, after the three services have
            // their answer. A failed show records nothing here and passes no consent on to them.
            GoogleAppTrackingConstants::setAppTracking(true);
        }
        t->switchToPluginScene();
    });
}

void GoogleAppTracking::ResetConsentInformation() {
    ConsentFormService::current().reset();
    Log::info("Consent information has been reset.");
}

void GoogleAppTracking::switchToPluginScene() {
    // Several paths of the chain end here, and showGoogleConsent can also be called by name
    // through reflection. The flag lets the first call through and turns later ones into no-ops,
    // so the scene change is requested once.
    if (switched_) return;
    switched_ = true;
    // Consent goes to the mediation SDK before the next scene is requested. That scene is the one
    // after the active one in build order, so from index 0 it is 1.
    AdController::PassConsent(MediationSdk::current());
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex() + 1);
}

}  // namespace GpAppTrackingg
