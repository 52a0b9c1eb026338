#pragma once
// The single long-lived driver of the mediation ad SDK, on the plug-in
// scene object (with DeviceSettingsManager and MivraAnalysisManager). The
// game reaches it through `AdController::instance`; rewarded outcomes reach
// the game only through the engine's controller events (Events below).
//
// Each format's load state, back-off and lost-ad watch is an AdSlot.
// Banners load on request and retry after 2^min(6, n) s while none has
// loaded yet; interstitials show after a 1.5 s real-time lead, no sooner
// than the remote cooldown after the last restart; a rewarded request ends
// in exactly one of gaveRewardMethod, cancelRewardedAdMethod or
// noRewardedVideoMethod, and pays at most once. A full-screen ad that
// neither closes nor fails within kFullScreenTimeout (a network lost mid-ad)
// is taken as closed: clock and sound come back, the request is decided.
//
// Telemetry sits above this layer: analytics hand-offs and the device tiers
// at creation are events that telemetry subscribes to; the remote cooldown
// is read from the engine's RemoteSettings, which telemetry fills.
#include <string>

#include "ads/AdSlot.h"
#include "engine/Prelude.h"
#include "sdk/mediation/MediationSdk.h"
#include "sdk/remoteconfig/RemoteValue.h"

class AdConstants;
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
    Ref<InappReviewManager> iapInstance;  // runs the store review flow; found or added at creation
    // Start of the current interstitial cooldown, seconds of real time since start-up.
    double currentTime_Interstitial = 0;
    // The latest interstitial lead (kept after it ends).
    Coroutine interstitialDelayCoroutine;

    // Real seconds an interstitial waits between its request and the show.
    static constexpr double kInterstitialLead = 1.5;
    // Real seconds a closed rewarded ad waits for a reward callback still on its way.
    static constexpr double kRewardGrace = 0.5;
    // Real seconds in the foreground after which an open full-screen ad that
    // has reported neither its close nor a failure counts as closed; ads run
    // 5 to 60 s, so only a lost one gets here.
    static constexpr double kFullScreenTimeout = 120;

    // --- static ------------------------------------------------------------
    // The engine's registered controller (the engine now stepping's).
    static inline PerEngine<Ref<AdController>, AdController> instance;
    // `instance`, with an error logged when there is none.
    static AdController* Instance();

    // The controller's events, one set per engine: subscribers attach before
    // or after the controller exists, and a fresh engine starts with none.
    struct Events {
        explicit Events(Engine&) {}
        Event<> bannerLoadingFailedMethod;
        Event<> bannerLoadingSuccessfulMethod;
        Event<> nativeBannerLoadingFailedMethod;
        Event<> nativeBannerShowMethod;
        Event<> maxSdkInitializationAddition;
        Event<> gaveRewardMethod;
        Event<> reviewDialogMethod;
        Event<> noRewardedVideoMethod;
        Event<> cancelRewardedAdMethod;
        Event<> rewardedAdLoadMethod;
        Event<> rewardedAdLoadFailedMethod;
        Event<> rewardedAdShowingMethod;
        Event<> rewardedAdShowingFailedMethod;
        // The fetched remote values, key to value.
        Event<const RemoteValues&> onFirebaseRemoteConfigSuccess;
        // true: game sound on.
        Event<bool> updateGameSoundMethod;

        // Hand-offs to the layers above (analytics, device tiers, the game).
        // An ad kind about to show ("ad_interstitial", "ad_rewarded", "ad_app_open").
        Event<AdType> adShownMethod;
        // A banner loaded and displayed ("ad_banner", "ad_adaptive_banner").
        Event<BannerAdTypes> bannerShownMethod;
        // The SDK's impression data, unchanged.
        Event<const ImpressionData&> impressionDataMethod;
        // Creation step of the device tiers: the controller that is being created.
        Event<AdController&> controllerCreatedMethod;
        // An interstitial entered its lead (the game shows its congratulation text).
        Event<> interstitialLeadMethod;
    };
    static Events& events(Engine& engine) { return engine.service<Events>(); }

    // --- engine --------------------------------------------------------------
    void Awake() override;
    void OnApplicationPause(bool paused) override;

    // --- start-up ------------------------------------------------------------
    void StartAdController();
    // Tells the mediation network the player's consent and the "do_not_sell" that follows it.
    static void PassConsent(MediationSdk& s);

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

    bool IsBannerAdReadyToLoad() const;
    bool IsBannerAdAvailable() const;
    bool IsRewardedAdAvailable() const;
    bool IsRewardedAdReadyToLoad() const;
    void resetRewardedAdisbeingLoaded();
    // The reward decision of the closed rewarded ad; nothing when no rewarded
    // request waits for one (a request is decided once).
    void DecideForReward();
    void NoAdAvailable();
    void UpdateGame_Sounds_Banners(bool status);
    // The game-sound line and event (FullScreenSound says it at its turns).
    static void GameSound(Engine& engine, bool status);

    // The remote-configuration manager hands over the applied values.
    void OnFirebaseCompleteFetching(const RemoteValues& fetchValue);
    void InitializeAppTracking() {}
    void InitializePaidAdEvent();

    // Delayed-call targets (by name).
    void LoadBanner();
    void LoadInterstitial();
    // An explicit rewarded reload, after a show failure's back-off.
    void LoadRewardedAd();

    bool bannerShowing() const { return isBannerAdShowing; }
    // Each format's load state (AdSlot).
    int interstitialRetryAttempt() const { return interstitial_.retryAttempt(); }
    bool isInterstitialAdisbeingLoaded() const { return interstitial_.loading(); }
    bool isRewardedAdisbeingLoaded() const { return rewarded_.loading(); }
    // Creation ran to its end: this controller is `instance` (a duplicate is not).
    bool registered() const { return registered_; }
    bool rewardedDecisionPending() const { return rewardedInFlight_; }

private:
    friend class AdSlot;  // its watch counts foreground time and closes a lost ad
    MediationSdk& sdk() const;
    Events& events() const;
    AdConstants& adConstants() const;
    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void AttachRatingRunner();
    void StartRatingRoutine();
    void ShowBanner();
    void ToggleBannerVisibility(bool show);
    void ShowInterstitial();
    Routine _ShowInterstitial();
    void ShowRewardedAd();
    void ResetRewardedTime();
    void GaveReward();
    void CancelReward();
    void UpdateGameSound(bool status);
    int InterstitialCooldown() const;
    Routine RewardGrace();
    // Where every full-screen request starts and every full-screen ad ends
    // (closed, failed, lost or dropped): the slot's holds of the game's
    // sound, the screen and (from the show) the clock, and the app-open gate
    // (resumeFromAds); an end also stops the slot's watch. `line` is the
    // end's log line, said before the sound comes back.
    void FullScreenRequested(AdSlot& slot, const char* overlay);
    // Stops an interstitial in its lead and ends its request.
    void DropInterstitialLead(const std::string& why);
    void FullScreenEnded(AdSlot& slot, const std::string& line);
    // Asks the SDK to show, watched from here on.
    void ShowWatched(AdSlot& slot, void (MediationSdk::*show)());
    // `seconds` of real time have passed since `since` and since the last
    // resume, and the application is in the foreground.
    bool ForegroundElapsed(double since, double seconds) const;

    // SDK events.
    void SdkInitializationCompletedEvent();
    void BannerOnAdLoadedEvent(const AdInfo& info);
    void BannerOnAdLoadFailedEvent(const MediationError& error);
    void InterstitialOnAdReadyEvent(const AdInfo& info);
    void InterstitialOnAdLoadFailed(const MediationError& error);
    void InterstitialOnAdShowFailedEvent(const MediationError& error, const AdInfo& info);
    void InterstitialOnAdClosedEvent(const AdInfo& info);
    void RewardedOnAdAvailable(const AdInfo& info);
    void RewardedOnAdRewardedEvent(const RewardPlacement& placement, const AdInfo& info);
    void RewardedOnAdClosedEvent(const AdInfo& info);
    void RewardedOnAdShowFailedEvent(const MediationError& error, const AdInfo& info);
    void ImpressionDataReadyEvent(const ImpressionData& data);

    // The three formats; only the full-screen ones are watched.
    AdSlot banner_{*this, &AdController::LoadBanner};
    AdSlot interstitial_{*this, &AdController::LoadInterstitial, &AdController::InterstitialOnAdClosedEvent, "Interstitial"};
    AdSlot rewarded_{*this, &AdController::LoadRewardedAd, &AdController::RewardedOnAdClosedEvent, "Rewarded ad"};
    bool canDestoryBanner = true;
    bool isBannerAdShowing = false;
    // When the last rewarded ad closed; the earliest time until then.
    double currentTime_Rewarded = -1e300;
    bool registered_ = false;        // this controller is `instance` (a duplicate is not)
    bool rewardedInFlight_ = false;  // a rewarded show was asked for and is not decided yet
    Coroutine graceRoutine_;
    bool interstitialLead_ = false;  // an interstitial waits in its lead
    bool rateAfterAd_ = false;       // a rating prompt waits for the full-screen ad to end
    bool appPaused_ = false;
    double resumedAt_ = -1e300;  // real time of the last resume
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
