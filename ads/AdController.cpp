#include "ads/AdController.h"

#include "shell/InappReviewManager.h"
#include "shell/NativeAndroidRateDialogListener.h"

#include "ads/AdConstants.h"
#include "telemetry/DeviceSettingsManager.h"
#include "telemetry/MivraAnalysisManager.h"

KB_COMPONENT(AdController);

void AdController::reflect(Reflector<AdController>& r) {
    r.field("isAdaptiveBanner", &AdController::isAdaptiveBanner)
        .field("shouldBannerIgnoreNotchArea", &AdController::shouldBannerIgnoreNotchArea)
        .field("showBannerOnIntialization", &AdController::showBannerOnIntialization)
        .field("bannerPosition", &AdController::bannerPosition)
        .field("shouldResetIntersititialTimeOnReward", &AdController::shouldResetIntersititialTimeOnReward)
        .field("dontDestroyOnLoad", &AdController::dontDestroyOnLoad)
        .method("ShowAd", &AdController::ShowAd)
        .method("LoadAd", &AdController::LoadAd)
        .method("ShowBannerAd", &AdController::ShowBannerAd)
        .method("HideBannerAd", &AdController::HideBannerAd)
        .method("DestroyBannerAd", &AdController::DestroyBannerAd)
        .method("ResetInterstitialTime", &AdController::ResetInterstitialTime)
        .method("PromptRateMenu", &AdController::PromptRateMenu)
        .method("InitializeAppTracking", &AdController::InitializeAppTracking);
}

AdController* AdController::Instance() {
    if (!instance) Log::error("AdController instance is null. Make sure the instance is initialized before accessing it.");
    return instance.get();
}

void AdController::Awake() {
    if (instance && instance.get() != this) {
        // A second controller ends here: it counts no session and binds no
        // handlers, so nothing stays subscribed to a destroyed object.
        Destroy(&gameObject());
        return;
    }
    instance = Ref<AdController>(this);
    registered_ = true;
    if (dontDestroyOnLoad) DontDestroyOnLoad(&gameObject());

    AdConstants::CountGameSession();

    MediationSdk& sdk = MediationSdk::current();
    sdk.setMetaData("do_not_sell", "false");
    sdk.setMetaData("is_child_directed", "false");
    sdk.setPauseGameOnFullScreenAds(true);

    iapInstance = Ref<InappReviewManager>(GetComponent<InappReviewManager>());
    if (!iapInstance) iapInstance = Ref<InappReviewManager>(gameObject().AddComponent<InappReviewManager>());
    InappReviewManager::SetRunner(iapInstance.get());

    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializePaidAdEvent();
    // Screen sleep: the desktop window has no sleep timeout to switch off.
    Log::info("Start adcontroller");

    if (auto* device = GetComponent<DeviceSettingsManager>()) device->ApplyDeviceSettings();
}

void AdController::OnApplicationPause(bool paused) {
    if (registered_) MediationSdk::current().onApplicationPause(paused);
}

void AdController::InitializeBannerAds() {
    if (!(AdConstants::shouldDisplayAds() && AdConstants::showBannerAd)) return;
    Log::info("-------- Initializing Banner ad --------");
    isBannerAdShowing = false;
}

void AdController::InitializeInterstitialAds() {
    currentTime_Interstitial = Time::realtimeSinceStartup();
    Log::info("-------- Initializing interstitial Ad --------");
    isInterstitialAdisbeingLoaded = false;
}

// The SDK keeps a rewarded ad loaded by itself; its handlers come with the
// full-screen ad family, as do the banner and interstitial handlers.
void AdController::InitializeRewardedAds() {}

void AdController::InitializePaidAdEvent() {
    MediationSdk::current().onImpressionDataReady.add(this, &AdController::ImpressionDataReadyEvent);
}

void AdController::ImpressionDataReadyEvent(const ImpressionData& data) {
    if (auto* analysis = MivraAnalysisManager::instance()) analysis->PaidAdAnalytics(data);
}

void AdController::request(const std::string& what) {
    keep(what);
    Log::info("-------- " + what + " requested --------");
}

void AdController::keep(const std::string& what) {
    // A few requests per level: the cap only matters for runs of many hours.
    if (requests.size() >= kKeptRequests) requests.erase(requests.begin(), requests.begin() + kKeptRequests / 2);
    requests.push_back(what);
}

void AdController::ShowAd(AdType type) { request(std::string("ShowAd ") + enumName(type)); }

void AdController::LoadAd(AdType type) { request(std::string("LoadAd ") + enumName(type)); }

void AdController::ShowBannerAd(BannerAdTypes type) { request(std::string("ShowBannerAd ") + enumName(type)); }

void AdController::HideBannerAd(BannerAdTypes type) {
    if (type != BannerAdTypes::IDLE_NATIVE) HideBanner();
}

void AdController::DestroyBannerAd(BannerAdTypes type) {
    if (type != BannerAdTypes::IDLE_NATIVE) HideBanner();
}

void AdController::HideBanner() {
    keep("HideBanner");
    isBannerAdShowing = false;
    Log::info("-------- Hiding Banner ad --------");
    MediationSdk::current().destroyBanner();
}

void AdController::ResetInterstitialTime() {
    keep("ResetInterstitialTime");
    currentTime_Interstitial = Time::realtimeSinceStartup();
}

void AdController::PromptRateMenu(bool ratePopUp) {
    request(std::string("PromptRateMenu ") + (ratePopUp ? "true" : "false"));
    if (!AdConstants::shouldDisplayRateMenu()) return;
    HideBanner();
    // The star dialog comes first: only a player who picks a star past the
    // third goes on to the store's review flow, and that choice is what
    // closes the rating key, so a player who rated is not asked again.
    NativeAndroidRateDialogListener::Open();
}

void AdController::OnFirebaseCompleteFetching(const RemoteValues& fetchValue) {
    onFirebaseRemoteConfigSuccess.raise(fetchValue);
}
