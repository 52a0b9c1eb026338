#include "ads/AdmobInitlizationManager.h"

#include "ads/AdConstants.h"
#include "sdk/appopen/AppOpenAdSdk.h"

KB_COMPONENT(AdmobInitlizationManager);

void AdmobInitlizationManager::reflect(Reflector<AdmobInitlizationManager>&) {}

void AdmobInitlizationManager::Start() {
    if (!isPendingDestroy()) StartCoroutine(InitializeRoutine());
}

Routine AdmobInitlizationManager::InitializeRoutine() {
    // Frozen game time (a paused launch) would hold the start back for ever.
    if (Time::timeScale() == 0) co_await WaitForSecondsRealtime{2.0};
    else co_await WaitForSeconds{1.0};
    try {
        AppOpenAdSdk& sdk = AppOpenAdSdk::current();
        sdk.setAppPauseOnBackground(true);
        sdk.setRaiseAdEventsOnMainThread(true);
        sdk.initialize([](std::optional<AppOpenInitStatus>) {
            AdConstants::of(Engine::current()).isAdmobSDKInitilized = true;
            admobSdkInitializationAddition.raise();
        });
    } catch (...) {
        // Dropped: no app-open ads this launch.
    }
}
