#pragma once
// The single long-lived driver of the mediation ad SDK, on the plug-in
// scene object (with DeviceSettingsManager and MivraAnalysisManager). The
// game reaches it through `AdController::instance`; rewarded outcomes reach
// the game only through the static events below.
//
// This first part holds the creation steps, the events and the game's ad
// requests; the requests are logged and kept in `requests` ("ShowAd
// INTERSTITIAL", "HideBanner", ...).
#include <string>
#include <vector>

#include "engine/Prelude.h"
#include "sdk/mediation/MediationSdk.h"
#include "sdk/remoteconfig/RemoteValue.h"

class InappReviewManager;

class AdController : public Component {
public:
    enum class AdType {
        STATIC = 0,
        INTERSTITIAL = 1,
        REWARDED = 2,
        REWARDED_INTERSTITIAL = 3,
        NO_AD = 4,
        OPEN_AD = 5,
        OPEN_AD_MAX = 6,
        INTERSTITIAL_LIMITED = 7
    };
    enum class BannerAdTypes { BANNER = 0, ADAPTIVE = 1, NATIVE = 2, IDLE_NATIVE = 3 };
    enum class BannerShowing { None = 0, Banner = 1, Adaptive = 2, Native = 3 };  // declared; nothing uses it

    static void reflect(Reflector<AdController>& r);

    // --- editor fields -----------------------------------------------------
    bool isAdaptiveBanner = false;             // full-width adaptive banners instead of 320 x 50
    bool shouldBannerIgnoreNotchArea = false;  // the banner size's respect-display-cutouts setting
    bool showBannerOnIntialization = false;    // a banner as soon as the SDK is initialised
    BannerPosition bannerPosition = BannerPosition::Bottom;
    bool shouldResetIntersititialTimeOnReward = false;  // a paid reward restarts the interstitial cooldown
    bool dontDestroyOnLoad = true;             // the controller's object survives scene loads

    // --- state ---------------------------------------------------------------
    bool isSdkInitialized = false;
    int interstitialRetryAttempt = 0;
    // Start of the current interstitial cooldown, seconds of real time since start-up.
    double currentTime_Interstitial = 0;
    // The game's ad requests, in order, as logged (the latest 256 to 512).
    std::vector<std::string> requests;
    static constexpr size_t kKeptRequests = 512;

    // --- static ------------------------------------------------------------
    static inline Ref<AdController> instance;
    Ref<InappReviewManager> iapInstance;  // runs the store review flow; found or added at creation
    // `instance`, with an error logged when there is none.
    static AdController* Instance();

    static inline Event<> bannerLoadingFailedMethod;
    static inline Event<> bannerLoadingSuccessfulMethod;
    static inline Event<> nativeBannerLoadingFailedMethod;
    static inline Event<> nativeBannerShowMethod;
    static inline Event<> maxSdkInitializationAddition;
    static inline Event<> gaveRewardMethod;
    static inline Event<> reviewDialogMethod;
    static inline Event<> noRewardedVideoMethod;
    static inline Event<> cancelRewardedAdMethod;
    static inline Event<> rewardedAdLoadMethod;
    static inline Event<> rewardedAdLoadFailedMethod;
    static inline Event<> rewardedAdShowingMethod;
    static inline Event<> rewardedAdShowingFailedMethod;
    // The fetched remote values, key to value.
    static inline Event<const RemoteValues&> onFirebaseRemoteConfigSuccess;
    // true: game sound on.
    static inline Event<bool> updateGameSoundMethod;

    // --- engine --------------------------------------------------------------
    void Awake() override;
    void OnApplicationPause(bool paused) override;

    // --- requests of the game ----------------------------------------------
    void ShowAd(AdType type);
    void LoadAd(AdType type);
    void ShowBannerAd(BannerAdTypes type);
    void HideBannerAd(BannerAdTypes type);
    void DestroyBannerAd(BannerAdTypes type);
    void ResetInterstitialTime();
    void PromptRateMenu(bool ratePopUp);
    // Destroys the banner (the next show loads a new one). Also reached from
    // AdConstants::disableAds and userHasRatedApp.
    void HideBanner();

    // The remote-configuration manager hands over the applied values.
    void OnFirebaseCompleteFetching(const RemoteValues& fetchValue);
    void InitializeAppTracking() {}

private:
    void request(const std::string& what);  // logs and keeps
    void keep(const std::string& what);
    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializePaidAdEvent();
    void ImpressionDataReadyEvent(const ImpressionData& data);

    bool canDestoryBanner = true;
    int bannerRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    bool isBannerAdShowing = false;
    bool isBannerAdisbeingLoaded = false;
    bool isInterstitialAdisbeingLoaded = false;
    bool isRewardedAdisbeingLoaded = false;
    bool registered_ = false;  // this controller is `instance` (a duplicate is not)
};

KB_ENUM(AdController::AdType, {AdController::AdType::STATIC, "STATIC"},
        {AdController::AdType::INTERSTITIAL, "INTERSTITIAL"}, {AdController::AdType::REWARDED, "REWARDED"},
        {AdController::AdType::REWARDED_INTERSTITIAL, "REWARDED_INTERSTITIAL"},
        {AdController::AdType::NO_AD, "NO_AD"}, {AdController::AdType::OPEN_AD, "OPEN_AD"},
        {AdController::AdType::OPEN_AD_MAX, "OPEN_AD_MAX"},
        {AdController::AdType::INTERSTITIAL_LIMITED, "INTERSTITIAL_LIMITED"});
KB_ENUM(AdController::BannerAdTypes, {AdController::BannerAdTypes::BANNER, "BANNER"},
        {AdController::BannerAdTypes::ADAPTIVE, "ADAPTIVE"}, {AdController::BannerAdTypes::NATIVE, "NATIVE"},
        {AdController::BannerAdTypes::IDLE_NATIVE, "IDLE_NATIVE"});
KB_ENUM(AdController::BannerShowing, {AdController::BannerShowing::None, "None"},
        {AdController::BannerShowing::Banner, "Banner"}, {AdController::BannerShowing::Adaptive, "Adaptive"},
        {AdController::BannerShowing::Native, "Native"});
