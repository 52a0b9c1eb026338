#include "ads/AppOpenAdLauncher.h"

#include "ads/AdConstants.h"
#include "ads/AdmobInitlizationManager.h"
#include "ads/AppOpenAdManager.h"

namespace MivraAdmobOpenAds {

void AppOpenAdLauncher::reflect(Reflector<AppOpenAdLauncher>& r) { r.method("LoadAd", &AppOpenAdLauncher::LoadAd); }

void AppOpenAdLauncher::Start() {
    if (isPendingDestroy()) return;
    showShowOpenAdOnOpen = PreferenceStore::GetInt("showAppOpen", 1) == 1;
    AppOpenAdManager::Instance()->showFirstOpen = showShowOpenAdOnOpen;
    AdmobInitlizationManager::admobSdkInitializationAddition.add(this, &AppOpenAdLauncher::LoadAd);
}

void AppOpenAdLauncher::LoadAd() { AppOpenAdManager::Instance()->LoadAd(); }

void AppOpenAdLauncher::OnApplicationPause(bool paused) {
    if (isPendingDestroy()) return;
    Log::info(std::string("App State changed to : ") + (paused ? "True" : "False"));
    if (paused) return;
    AdConstants& constants = AdConstants::of(Engine::current());
    AppOpenAdManager& manager = *AppOpenAdManager::Instance();
    if (manager.ConfigResumeApp && !constants.resumeFromAds) manager.ShowAdIfAvailable();
    constants.resumeFromAds = false;
}

}  // namespace MivraAdmobOpenAds
