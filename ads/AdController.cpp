#include "ads/AdController.h"

#include <algorithm>

#include "ads/AdConstants.h"
#include "ads/AdsIds.h"
#include "sdk/consent/ConsentFormService.h"
#include "shell/InappReviewManager.h"
#include "shell/RemoteSettings.h"
#include "shell/ScreenOverlays.h"

// The delayed calls below name LoadBanner, LoadInterstitial, LoadRewardedAd and
// resetRewardedAdisbeingLoaded as strings, so renaming one of them means changing its string there
// and here as well.
void AdController::reflect(Reflector<AdController>& r) {
    r.field("isAdaptiveBanner", &AdController::isAdaptiveBanner)
        .field("shouldBannerIgnoreNotchArea", &AdController::shouldBannerIgnoreNotchArea)
        .field("showBannerOnIntialization", &AdController::showBannerOnIntialization)
        .field("bannerPosition", &AdController::bannerPosition)
        .field("shouldResetIntersititialTimeOnReward", &AdController::shouldResetIntersititialTimeOnReward)
        .field("dontDestroyOnLoad", &AdController::dontDestroyOnLoad)
        .method("StartAdController", &AdController::StartAdController)
        .method("ShowAd", &AdController::ShowAd)
        .method("LoadAd", &AdController::LoadAd)
        .method("ShowBannerAd", &AdController::ShowBannerAd)
        .method("HideBannerAd", &AdController::HideBannerAd)
        .method("DestroyBannerAd", &AdController::DestroyBannerAd)
        .method("ResetInterstitialTime", &AdController::ResetInterstitialTime)
        .method("PromptRateMenu", &AdController::PromptRateMenu)
        .method("DecideForReward", &AdController::DecideForReward)
        .method("NoAdAvailable", &AdController::NoAdAvailable)
        .method("UpdateGame_Sounds_Banners", &AdController::UpdateGame_Sounds_Banners)
        .method("resetRewardedAdisbeingLoaded", &AdController::resetRewardedAdisbeingLoaded)
        .method("InitializeAppTracking", &AdController::InitializeAppTracking)
        .method("LoadBanner", &AdController::LoadBanner)
        .method("LoadInterstitial", &AdController::LoadInterstitial)
        .method("LoadRewardedAd", &AdController::LoadRewardedAd);
}

namespace {
// Real time, so cooldowns and waits keep running while the game's time scale is 0.
double now() { return Time::realtimeSinceStartup(); }
// A rewarded load that never reports back frees the flag after this long (game seconds).
constexpr float kRewardedLoadTimeout = 30;
}  // namespace

AdController* AdController::Instance() {
    if (!instance) Log::error("AdController instance is null. Make sure the instance is initialized before accessing it.");
    return instance.get();
}

MediationSdk& AdController::sdk() const { return MediationSdk::current(); }
AdController::Events& AdController::events() const { return events(engine()); }
AdConstants& AdController::adConstants() const { return AdConstants::of(engine()); }

// ------------------------------------------------------------------ creation

void AdController::Awake() {
    Ref<AdController>& registered = instance.of(engine());
    if (registered && registered.get() != this) {
        // A second controller ends here: it counts no session and binds no
        // handlers, so nothing stays subscribed to a destroyed object.
        Destroy(&gameObject());
        return;
    }
    registered = Ref<AdController>(this);
    registered_ = true;
    if (dontDestroyOnLoad) DontDestroyOnLoad(&gameObject());

    adConstants().CountGameSession();

    MediationSdk& s = sdk();
    s.setMetaData("do_not_sell", ConsentFormService::current().mediationConsent() ? "false" : "true");
    s.setMetaData("is_child_directed", "false");
    s.setPauseGameOnFullScreenAds(true);

    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializePaidAdEvent();
    // Screen sleep: the desktop window has no sleep timeout to switch off.
    Log::info("Start adcontroller");
    AttachRatingRunner();
    // The device tiers of this object (telemetry answers when it is there).
    events().controllerCreatedMethod.raise(*this);
}

void AdController::AttachRatingRunner() {
    iapInstance = Ref<InappReviewManager>(GetComponent<InappReviewManager>());
    if (!iapInstance) iapInstance = Ref<InappReviewManager>(gameObject().AddComponent<InappReviewManager>());
    // Callers below the ad layer reach the review flow through the runner.
    InappReviewManager::SetRunner(iapInstance.get());
}

void AdController::OnApplicationPause(bool paused) {
    if (!registered_) return;
    // Waits on the ad (the reward grace, the lost-ad bound) count foreground time only.
    appPaused_ = paused;
    if (!paused) resumedAt_ = now();
    sdk().onApplicationPause(paused);
}

// Does nothing on a controller that Awake has not registered. Consent and metadata go to the SDK
// before init, so it starts with the player's answer. The interstitial cooldown restarts here, so
// time spent before this call does not count towards it.
void AdController::StartAdController() {
    if (!registered_) return;
    MediationSdk& s = sdk();
    // Keeps a second call from subscribing twice, which would handle one completion twice.
    if (!s.onInitializationCompleted.contains(this, &AdController::SdkInitializationCompletedEvent))
        s.onInitializationCompleted.add(this, &AdController::SdkInitializationCompletedEvent);
    s.setMetaData("is_child_directed", "false");
    PassConsent(s);
    currentTime_Interstitial = now();
    Log::info("-------- Validating mediation integration --------");
    s.validateIntegration();
    Log::info("-------- Mediation plug-in version " + s.pluginVersion() + " --------");
    Log::info("-------- Initializing mediation SDK --------");
    s.init(AdsIds::SDKKey());
}

void AdController::PassConsent(MediationSdk& s) {
    // The player's stored answer; granted where no consent is required.
    bool given = ConsentFormService::current().mediationConsent();
    s.setConsent(given);
    s.setMetaData("do_not_sell", given ? "false" : "true");
}

void AdController::SdkInitializationCompletedEvent() {
    AdConstants::DebugGreen("-------- Mediation SDK initialization complete --------");
    isSdkInitialized = true;
    if (showBannerOnIntialization) ShowBanner();
    // Starts the interstitial chain: from here a close, a show failure or a load failure asks for
    // the next ad.
    LoadInterstitial();
}

// ------------------------------------------------------------------ banners

bool AdController::IsBannerAdReadyToLoad() const { return adConstants().shouldDisplayAds() && adConstants().showBannerAd; }

bool AdController::IsBannerAdAvailable() const { return IsBannerAdReadyToLoad() && !banner_.loading(); }

void AdController::InitializeBannerAds() {
    if (!IsBannerAdReadyToLoad()) return;
    Log::info("-------- Initializing Banner ad --------");
    MediationSdk& s = sdk();
    s.onBannerLoaded.add(this, &AdController::BannerOnAdLoadedEvent);
    s.onBannerLoadFailed.add(this, &AdController::BannerOnAdLoadFailedEvent);
    // Clicked, screen presented, screen dismissed, left application: nothing to do.
    isBannerAdShowing = false;
}

void AdController::ShowBannerAd(BannerAdTypes type) {
    if (type == BannerAdTypes::IDLE_NATIVE || !adConstants().shouldDisplayAds()) return;
    ShowBanner();
}

void AdController::HideBannerAd(BannerAdTypes type) {
    if (type != BannerAdTypes::IDLE_NATIVE) HideBanner();
}

void AdController::DestroyBannerAd(BannerAdTypes type) {
    if (type != BannerAdTypes::IDLE_NATIVE) HideBanner();
}

void AdController::ShowBanner() {
    Log::info("-------- Banner show called--------");
    if (!adConstants().shouldDisplayAds()) {
        Log::info("-------- Ads Disabled--------");
        return;
    }
    if (!isBannerAdShowing) {
        LoadBanner();
        return;
    }
    Log::info("-------- Showing banner ad --------");
    sdk().displayBanner();
}

void AdController::LoadBanner() {
    BannerSize size = BannerSize::standard();
    size.respectDisplayCutouts = shouldBannerIgnoreNotchArea;
    if (isAdaptiveBanner) {
        Log::info("-------- Loading Adaptive ad --------");
        int width = sdk().deviceScreenWidth();
        size.containerWidth = width;
        size.containerHeight = sdk().maximalAdaptiveHeight(width);
        size.adaptive = true;
        sdk().loadBanner(size, bannerPosition);
        return;
    }
    sdk().loadBanner(size, bannerPosition);
    Log::info("-------- Loading Banner ad --------");
    banner_.LoadStarted();
}

void AdController::HideBanner() {
    isBannerAdShowing = false;
    Log::info("-------- Hiding Banner ad --------");
    sdk().destroyBanner();
}

void AdController::ToggleBannerVisibility(bool show) {
    if (!isBannerAdShowing) return;
    if (show) ShowBanner();
    else HideBanner();
}

void AdController::BannerOnAdLoadedEvent(const AdInfo&) {
    Log::info("-------- Banner ad Loaded ");
    sdk().displayBanner();
    events().bannerShownMethod.raise(isAdaptiveBanner ? BannerAdTypes::ADAPTIVE : BannerAdTypes::BANNER);
    canDestoryBanner = false;
    isBannerAdShowing = true;
    banner_.Loaded();
}

void AdController::BannerOnAdLoadFailedEvent(const MediationError& error) {
    Log::info("-------- Banner ad failed to load with error code: " + error.description + " --------");
    isBannerAdShowing = false;
    // Retried only until the first banner of the run has loaded; later failures wait for the next show.
    banner_.LoadFailed(canDestoryBanner);
    showBannerOnIntialization = false;
}

// ------------------------------------------------------------------ full-screen

void AdController::ShowAd(AdType type) {
    switch (type) {
        case AdType::STATIC:
        case AdType::INTERSTITIAL:
            if (adConstants().shouldDisplayAds()) ShowInterstitial();
            return;
        case AdType::REWARDED:
        case AdType::REWARDED_INTERSTITIAL: ShowRewardedAd(); return;
        case AdType::NO_AD:
        case AdType::OPEN_AD:  // app-open ads have their own SDK
        case AdType::OPEN_AD_MAX:
        case AdType::INTERSTITIAL_LIMITED: return;
    }
}

void AdController::LoadAd(AdType type) {
    if ((type == AdType::STATIC || type == AdType::INTERSTITIAL) && adConstants().shouldDisplayAds()) LoadInterstitial();
}

void AdController::ResetInterstitialTime() { currentTime_Interstitial = now(); }

void AdController::UpdateGame_Sounds_Banners(bool status) { UpdateGameSound(status); }

void AdController::UpdateGameSound(bool status) { GameSound(engine(), status); }

void AdController::GameSound(Engine& engine, bool status) {
    Log::info(std::string("-------- Game Sound => ") + (status ? "ON" : "OFF") + " --------");
    events(engine).updateGameSoundMethod.raise(status);
}

int AdController::InterstitialCooldown() const { return RemoteSettings::of(engine()).Interstitial_Cooldown(); }

// --- interstitials

void AdController::InitializeInterstitialAds() {
    ResetInterstitialTime();
    Log::info("-------- Initializing interstitial Ad --------");
    MediationSdk& s = sdk();
    s.onInterstitialReady.add(this, &AdController::InterstitialOnAdReadyEvent);
    s.onInterstitialLoadFailed.add(this, &AdController::InterstitialOnAdLoadFailed);
    s.onInterstitialShowFailed.add(this, &AdController::InterstitialOnAdShowFailedEvent);
    s.onInterstitialClosed.add(this, &AdController::InterstitialOnAdClosedEvent);
    // Opened, clicked, show succeeded: nothing to do.
    interstitial_.LoadEnded();
}

void AdController::LoadInterstitial() {
    if (!adConstants().shouldDisplayAds() || interstitial_.loading()) return;
    sdk().loadInterstitial();
    interstitial_.LoadStarted();
}

void AdController::ShowInterstitial() {
    if (!adConstants().shouldDisplayAds()) return;
    if (!sdk().isInterstitialReady()) {
        Log::info("-------- Interstitial Ad is not ready yet --------");
        LoadInterstitial();
        return;
    }
    const int cooldown = InterstitialCooldown();
    if (now() < currentTime_Interstitial + cooldown) {
        Log::info("Interstitial on Cooldown Delay = " + std::to_string(cooldown));
        return;
    }
    // Dropped, not held back: the next level end asks again, where a held
    // ad would open at some later moment in the middle of play.
    if (ScreenOverlays& screen = ScreenOverlays::of(engine()); screen.any()) {
        Log::info("-------- Interstitial dropped: " + screen.list() + " open --------");
        return;
    }
    events().adShownMethod.raise(AdType::INTERSTITIAL);
    FullScreenRequested(interstitial_, ScreenOverlays::kInterstitial);
    interstitialLead_ = true;
    interstitialDelayCoroutine = StartCoroutine(_ShowInterstitial());
    events().interstitialLeadMethod.raise();
}

Routine AdController::_ShowInterstitial() {
    // Real time: a game frozen by a time scale of 0 still gets its ad.
    co_await WaitForSecondsRealtime{kInterstitialLead};
    interstitialLead_ = false;
    // Something opened during the lead (the rating sheet, the weapon offer, a theme unlock).
    if (ScreenOverlays& screen = ScreenOverlays::of(engine()); screen.anyBut(ScreenOverlays::kInterstitial)) {
        FullScreenEnded(interstitial_,
                        "-------- Interstitial dropped: " + screen.list(ScreenOverlays::kInterstitial) + " open --------");
        co_return;
    }
    ShowWatched(interstitial_, &MediationSdk::showInterstitial);
}

void AdController::DropInterstitialLead(const std::string& why) {
    if (!interstitialLead_) return;
    interstitialLead_ = false;
    StopCoroutine(interstitialDelayCoroutine);
    FullScreenEnded(interstitial_, "-------- Interstitial dropped: " + why + " --------");
}

void AdController::InterstitialOnAdReadyEvent(const AdInfo&) {
    Log::info("-------- Interstitial loaded --------");
    interstitial_.Loaded();
}

void AdController::InterstitialOnAdLoadFailed(const MediationError& error) {
    Log::info("-------- Interstitial failed to load with error code: " + error.description + " --------");
    interstitial_.LoadFailed();
}

void AdController::InterstitialOnAdShowFailedEvent(const MediationError& error, const AdInfo&) {
    FullScreenEnded(interstitial_, "-------- Interstitial failed to display with error code: " + error.description + " --------");
    LoadInterstitial();
}

void AdController::InterstitialOnAdClosedEvent(const AdInfo&) {
    FullScreenEnded(interstitial_, "-------- Interstitial dismissed --------");
    adConstants().IsAdWasShowing = true;
    ResetInterstitialTime();
    LoadInterstitial();
}

// --- rewarded

void AdController::InitializeRewardedAds() {
    MediationSdk& s = sdk();
    s.onRewardedAvailable.add(this, &AdController::RewardedOnAdAvailable);
    s.onRewarded.add(this, &AdController::RewardedOnAdRewardedEvent);
    s.onRewardedClosed.add(this, &AdController::RewardedOnAdClosedEvent);
    s.onRewardedShowFailed.add(this, &AdController::RewardedOnAdShowFailedEvent);
    // Opened, clicked: nothing to do.
}

bool AdController::IsRewardedAdAvailable() const {
    return sdk().isRewardedVideoAvailable() && adConstants().showRewardedAd &&
           now() >= currentTime_Rewarded + adConstants().AdDelayReward;
}

bool AdController::IsRewardedAdReadyToLoad() const { return adConstants().showRewardedAd && !rewarded_.loading(); }

void AdController::resetRewardedAdisbeingLoaded() { rewarded_.LoadEnded(); }

void AdController::LoadRewardedAd() {
    if (!IsRewardedAdReadyToLoad() || sdk().isRewardedVideoAvailable()) return;
    Log::info("-------- Loading Rewarded ad --------");
    rewarded_.LoadStarted();
    sdk().loadRewardedVideo();
    // No unavailable event is answered: a load that never reports frees the flag.
    Invoke(&AdController::resetRewardedAdisbeingLoaded, kRewardedLoadTimeout);
}

void AdController::ShowRewardedAd() {
    if (rewardedInFlight_) {
        // The previous ad still waits for its decision: this request gets no ad,
        // and that ad's late reward stays its own.
        Log::info("-------- Rewarded Ad is not ready yet --------");
        NoAdAvailable();
        return;
    }
    adConstants().sawRewarded = false;
    if (!IsRewardedAdAvailable()) {
        Log::info("-------- Rewarded Ad is not ready yet --------");
        NoAdAvailable();
        return;
    }
    events().adShownMethod.raise(AdType::REWARDED);
    FullScreenRequested(rewarded_, ScreenOverlays::kRewarded);
    // The player asked for this one: an interstitial still in its lead gives way.
    DropInterstitialLead("a rewarded ad comes first");
    rewardedInFlight_ = true;
    ShowWatched(rewarded_, &MediationSdk::showRewardedVideo);
}

void AdController::NoAdAvailable() {
    Log::info("-------- No Rewarded Ad Available --------");
    events().noRewardedVideoMethod.raise();
}

void AdController::RewardedOnAdAvailable(const AdInfo&) {
    Log::info("-------- Rewarded ad loaded --------");
    rewarded_.Loaded();
    CancelInvoke(&AdController::resetRewardedAdisbeingLoaded);
}

void AdController::RewardedOnAdRewardedEvent(const RewardPlacement&, const AdInfo&) {
    Log::info("-------- Rewarded ad received reward --------");
    adConstants().sawRewarded = true;
    // A reward inside the grace after the close decides at once.
    if (graceRoutine_) {
        StopCoroutine(graceRoutine_);
        graceRoutine_ = {};
        DecideForReward();
    }
}

void AdController::RewardedOnAdClosedEvent(const AdInfo&) {
    FullScreenEnded(rewarded_, "-------- Rewarded ad dismissed --------");
    ResetRewardedTime();
    adConstants().IsAdWasShowing = true;
    if (!rewardedInFlight_ || adConstants().sawRewarded || graceRoutine_) {
        DecideForReward();
        return;
    }
    // The reward callback may trail the close by a few frames.
    graceRoutine_ = StartCoroutine(RewardGrace());
}

Routine AdController::RewardGrace() {
    // Foreground time: a reward held back while the application was paused
    // arrives on the resume, inside the grace.
    const double since = now();
    while (!ForegroundElapsed(since, kRewardGrace)) co_await NextFrame{};
    // Cleared first because DecideForReward stops a stored grace routine, and here that would be
    // the one now running.
    graceRoutine_ = {};
    DecideForReward();
}

// Measures from the later of the wait's start and the last resume, so a pause restarts the wait in
// full instead of only suspending it. With a start at 10 s, a resume at 40 s and 0.5 s to wait,
// the answer turns true at 40.5 s; while paused it is false.
bool AdController::ForegroundElapsed(double since, double seconds) const {
    return !appPaused_ && now() - std::max(since, resumedAt_) >= seconds;
}

void AdController::FullScreenRequested(AdSlot& slot, const char* overlay) {
    slot.HoldScreen(engine(), overlay);
    adConstants().resumeFromAds = true;
}

void AdController::ShowWatched(AdSlot& slot, void (MediationSdk::*show)()) {
    // The game stands from the show to the end, lost ads included, whatever
    // the SDK does with its own pause.
    slot.HoldClock(engine());
    slot.Watch();
    (sdk().*show)();
}

void AdController::FullScreenEnded(AdSlot& slot, const std::string& line) {
    slot.StopWatch();
    // The flag stays while the other full-screen format is still asked for or open.
    adConstants().resumeFromAds =
        (interstitial_.holdsScreen() && &slot != &interstitial_) || (rewarded_.holdsScreen() && &slot != &rewarded_);
    Log::info(line);
    slot.ReleaseScreen();
    if (rateAfterAd_ && !interstitial_.holdsScreen() && !rewarded_.holdsScreen()) {
        rateAfterAd_ = false;
        PromptRateMenu(false);
    }
}

void AdController::RewardedOnAdShowFailedEvent(const MediationError&, const AdInfo&) {
    FullScreenEnded(rewarded_, "-------- Rewarded ad failed to display --------");
    if (rewardedInFlight_) {
        rewardedInFlight_ = false;
        NoAdAvailable();
    }
    // The SDK keeps a rewarded ad loaded by itself; the explicit reload after
    // the back-off covers a network that does not.
    rewarded_.ShowFailed();
}

void AdController::ResetRewardedTime() {
    currentTime_Rewarded = now();
    // An interstitial still in its lead is not shown after a rewarded ad.
    DropInterstitialLead("a rewarded ad closed during its lead");
}

void AdController::DecideForReward() {
    if (!rewardedInFlight_) return;  // decided already: one outcome per request
    rewardedInFlight_ = false;
    if (graceRoutine_) {
        StopCoroutine(graceRoutine_);
        graceRoutine_ = {};
    }
    if (adConstants().sawRewarded) {
        Log::info("DecideForReward GaveReward");
        GaveReward();
    } else {
        Log::info("DecideForReward CancelReward");
        CancelReward();
    }
}

void AdController::GaveReward() {
    if (shouldResetIntersititialTimeOnReward) ResetInterstitialTime();
    Log::info("-------- Gave Reward --------");
    events().gaveRewardMethod.raise();
}

void AdController::CancelReward() {
    Log::info("-------- Reward Skipped --------");
    events().cancelRewardedAdMethod.raise();
}

// ------------------------------------------------------------------ impressions, rating

void AdController::InitializePaidAdEvent() {
    MediationSdk& s = sdk();
    // This method can be called again after Awake; the check keeps an impression from being passed
    // on twice.
    if (!s.onImpressionDataReady.contains(this, &AdController::ImpressionDataReadyEvent))
        s.onImpressionDataReady.add(this, &AdController::ImpressionDataReadyEvent);
}

void AdController::ImpressionDataReadyEvent(const ImpressionData& data) { events().impressionDataMethod.raise(data); }

void AdController::PromptRateMenu(bool /*ratePopUp*/) {
    if (!adConstants().shouldDisplayRateMenu()) return;
    // Never over a full-screen ad: the prompt follows the ad's end.
    if (interstitial_.holdsScreen() || rewarded_.holdsScreen()) {
        rateAfterAd_ = true;
        return;
    }
    HideBanner();
    StartRatingRoutine();
}

void AdController::StartRatingRoutine() {
    // Straight to the store's review flow: the store decides whether its
    // sheet shows, and asking for a rating first would filter who gets it.
    if (InappReviewManager* m = iapInstance.get()) m->showRateMenu();
}

void AdController::OnFirebaseCompleteFetching(const RemoteValues& fetchValue) {
    events().onFirebaseRemoteConfigSuccess.raise(fetchValue);
}
