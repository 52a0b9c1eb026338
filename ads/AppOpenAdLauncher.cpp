/*
 * Connects app-level events to the app-open manager. Start copies the stored "showAppOpen" choice
 * and subscribes LoadAd to the network's start event; a return to the foreground asks the manager
 * for a show.
 */
#include "ads/AppOpenAdLauncher.h"

#include "ads/AdConstants.h"
#include "ads/AdmobInitlizationManager.h"
#include "ads/AppOpenAdManager.h"

namespace MivraAdmobOpenAds {

void AppOpenAdLauncher::reflect(Reflector<AppOpenAdLauncher>& r) { r.method("LoadAd", &AppOpenAdLauncher::LoadAd); }

void AppOpenAdLauncher::Start() {
    if (isPendingDestroy()) return;
    showShowOpenAdOnOpen = PreferenceStore::GetInt("showAppOpen", 1) == 1;
    AppOpenAdManager::of(engine()).showFirstOpen = showShowOpenAdOnOpen;
    AdmobInitlizationManager::admobSdkInitializationAddition.of(engine()).add(this, &AppOpenAdLauncher::LoadAd);
}

void AppOpenAdLauncher::LoadAd() { AppOpenAdManager::of(engine()).LoadAd(); }

void AppOpenAdLauncher::OnApplicationPause(bool paused) {
    if (isPendingDestroy()) return;
    Log::info(std::string("App State changed to : ") + (paused ? "True" : "False"));
    if (paused) return;
    AdConstants& constants = AdConstants::of(engine());
    AppOpenAdManager& manager = AppOpenAdManager::of(engine());
    if (manager.ConfigResumeApp && !constants.resumeFromAds) manager.ShowAdIfAvailable();
    // Cleared after the test above, so the flag suppresses one return only: coming back from an ad
    // shows nothing, and the next return asks again.
    constants.resumeFromAds = false;
}

}  // namespace MivraAdmobOpenAds
