#include "ads/AdConstants.h"

#include "ads/AdController.h"
#include "engine/core/IntRange.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/nativebridge/NativeClass.h"

namespace {
const char* const kAdsKey = "ADS_KEY";
const char* const kRateKey = "RATE_KEY";
const char* const kCpMenuKey = "CP_Menu";
const char* const kGameSessionKey = "GameSession";

void hideControllerBanner() {
    if (AdController::instance) AdController::instance->HideBanner();
}
}  // namespace

void AdConstants::ResetFlags() {
    currentState = States::OnGameOver;
    shouldShowRateMenu = false;
    isfirstTime = false;
    isAdmobSDKInitilized = false;
    isLowEndDevice = false;
    limitAds = false;
    showBannerAd = true;
    showAdaptiveBannerAd = true;
    showNativeBannerAd = true;
    showStaticAd = true;
    showInterstitialAd = true;
    showRewardedAd = true;
    showRewardedInterstitialAd = true;
    showApplovinAppOpen = true;
    showAdmobAppOpen = true;
    adDelay = 0;
    AdDelayReward = 1;
    sawRewarded = false;
    resumeFromAds = false;
    IsAdWasShowing = false;
    isUiOverNgui = false;
    showAppOpenAfterAd = false;
    firstAppOpenSession = 2;
    canShowAOA = true;
}

bool AdConstants::shouldDisplayAds() { return PreferenceStore::GetInt(kAdsKey, 1) == 1; }

void AdConstants::disableAds() {
    PreferenceStore::SetInt(kAdsKey, 0);
    PreferenceStore::Save();
    hideControllerBanner();
}

void AdConstants::EnableAds() {
    PreferenceStore::SetInt(kAdsKey, 1);
    PreferenceStore::Save();
}

bool AdConstants::shouldDisplayRateMenu() { return PreferenceStore::GetInt(kRateKey, 1) == 1; }

void AdConstants::userHasRatedApp() {
    PreferenceStore::SetInt(kRateKey, 0);
    PreferenceStore::Save();
    hideControllerBanner();
}

bool AdConstants::shouldDisplayCPMenu() { return PreferenceStore::GetInt(kCpMenuKey, 1) == 1; }

int AdConstants::getGameSession() { return PreferenceStore::GetInt(kGameSessionKey, 0); }

void AdConstants::CountGameSession() { PreferenceStore::SetInt(kGameSessionKey, engine::SaturatingAdd(getGameSession(), 1)); }

bool AdConstants::CanShowFirstAppOpen() {
    // A zero period has no multiples to wait for: never the first-open case.
    if (firstAppOpenSession == 0) return false;
    return getGameSession() % firstAppOpenSession == 0;
}

bool AdConstants::isInternetReachable() {
    auto r = Network::reachability();
    return r == NetworkReachability::ReachableViaCarrierDataNetwork || r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

bool AdConstants::GetInternetStatus() { return isInternetReachable(); }

bool AdConstants::checkPackageAppIsPresent(const std::string& package) {
    // Each failed step has been logged by the bridge; a missing object ends the search.
    NativeObject activity = NativeClass(NativeBridge::kPlayerClass).GetStatic<NativeObject>("currentActivity");
    if (!activity) return false;
    NativeObject packageManager = activity.Call<NativeObject>("getPackageManager");
    if (!packageManager) return false;
    NativeObject packages = packageManager.Call<NativeObject>("getInstalledPackages", 0);
    if (!packages) return false;
    int n = packages.Call<int>("size");
    for (int i = 0; i < n; ++i) {
        NativeObject record = packages.Call<NativeObject>("get", i);
        if (record.Get<std::string>("packageName") == package) return true;
    }
    return false;
}

void AdConstants::DebugGreen(const std::string& message) { Log::info("<color=green>" + message + "</color>"); }

std::string AdConstants::Colorize(const std::string& text, const std::string& color, bool bold) {
    return "<color=" + color + ">" + (bold ? "<b>" : "") + text + (bold ? "</b>" : "") + "</color>";
}

void AdConstants::EnableGC() {
    Memory::setMode(Memory::Mode::Enabled);
    Memory::collect();
}
