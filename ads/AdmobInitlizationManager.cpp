#include "ads/AdmobInitlizationManager.h"

#include "ads/AdConstants.h"
#include "sdk/appopen/AppOpenAdSdk.h"
#include "sdk/consent/ConsentFormService.h"

void AdmobInitlizationManager::reflect(Reflector<AdmobInitlizationManager>&) {}

void AdmobInitlizationManager::Start() {
    if (!isPendingDestroy()) StartCoroutine(InitializeRoutine());
}

// Two routines of one wait each, and the network's start outside them:
// clang 14 crashes splitting a routine that awaits in both branches of an
// if, or holds a try block, at -O2 and above.
Routine AdmobInitlizationManager::InitializeRoutine() {
    // Frozen game time (a paused launch) would hold the start back for ever.
    return Time::timeScale() == 0 ? StartAfterRealSeconds(2.0) : StartAfterGameSeconds(1.0);
}

Routine AdmobInitlizationManager::StartAfterRealSeconds(double seconds) {
    co_await WaitForSecondsRealtime{seconds};
    StartNetwork();
}

Routine AdmobInitlizationManager::StartAfterGameSeconds(double seconds) {
    co_await WaitForSeconds{seconds};
    StartNetwork();
}

void AdmobInitlizationManager::StartNetwork() {
    try {
        AppOpenAdSdk& sdk = AppOpenAdSdk::current();
        sdk.setAppPauseOnBackground(true);
        sdk.setRaiseAdEventsOnMainThread(true);
        sdk.setConsent(ConsentFormService::current().mediationConsent());
        // The network is the engine's own, so its answer never outlives it.
        sdk.initialize([e = &engine()](const std::optional<AppOpenInitStatus>&) {
            AdConstants::of(*e).isAdmobSDKInitilized = true;
            admobSdkInitializationAddition.of(*e).raise();
        });
    } catch (...) {
        // Dropped: no app-open ads this launch.
    }
}
