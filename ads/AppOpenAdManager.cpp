/*
 * Takes an app-open ad from load to show to replacement. LoadAOA asks for the current tier and
 * stores the answer; ShowAdIfAvailable checks the gates, binds the handlers, takes the holds and
 * shows; the closed and failed handlers release the holds, drop the ad and load the next. The
 * steps share ad, loadTime, tierIndex and showing_, as well as resumeFromAds in AdConstants, which
 * the launcher clears.
 */
#include "ads/AppOpenAdManager.h"

#include <chrono>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "ads/AppOpenAdLauncher.h"
#include "ads/FullScreenSound.h"
#include "sdk/appopen/AppOpenAdSdk.h"
#include "shell/RemoteSettings.h"
#include "shell/ScreenOverlays.h"

double AppOpenAdManager::now() const {
    if (utcNow) return utcNow();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The limit itself is already stale: an ad loaded at second 1000 is available up to, but not at,
// second 15400.
bool AppOpenAdManager::IsAdAvailable() const { return ad && now() - loadTime < kAdLifetimeSeconds; }

void AppOpenAdManager::LoadAOA() {
    std::string id = tierIndex == 3 ? AdsIds::AppOpenAdTier3() : tierIndex == 2 ? AdsIds::AppOpenAdTier2() : AdsIds::AppOpenAdTier1();
    // The manager lives as long as its engine; later answers are dropped.
    AppOpenAdManager* self = this;
    std::weak_ptr<char> alive = alive_;
    AppOpenAdSdk::current().load(id, [self, alive, id](std::shared_ptr<AppOpenAd> loaded, std::optional<AppOpenAdError> error) {
        if (alive.expired()) return;
        if (!loaded) {
            Log::errorf("Failed to load AOA tier {} - id: {}. Reason: {}", self->tierIndex, id,
                        error ? error->message : std::string("unknown"));
            // A failure of tier 1 asks for tier 2, then 3. A failure there makes the index 4,
            // which goes back to 1 without a load, so the walk ends until LoadAOA is called again.
            ++self->tierIndex;
            if (self->tierIndex <= 3) self->LoadAOA();
            else self->tierIndex = 1;
            return;
        }
        self->ad = std::move(loaded);
        self->tierIndex = 1;
        self->loadTime = self->now();
        Log::info("-------- App open ad loaded --------");
        AppOpenAdLauncher* launcher = AppOpenAdLauncher::Instance();
        if (launcher && launcher->showShowOpenAdOnOpen && self->ConfigOpenApp) {
            self->ShowAdIfAvailable();
            // Cleared even when a gate in ShowAdIfAvailable refused the ad, so this automatic show
            // is not tried again on later loads.
            launcher->showShowOpenAdOnOpen = false;
        }
    });
}

void AppOpenAdManager::ShowAdIfAvailable() {
    const bool remoteOn = RemoteSettings::of(engine_).Show_AppOpen_Ad();
    AdConstants& constants = AdConstants::of(engine_);
    if (PreferenceStore::of(engine_).getInt("AppOpencheck_", 0) == 0 || !remoteOn || !constants.shouldDisplayAds() ||
        constants.resumeFromAds)
        return;
    Log::infof("-------- App open ad available: {}, showing: {} --------", IsAdAvailable(), isShowingAd);
    if (!IsAdAvailable()) {
        // The request turns into a load. The new ad then waits for a later request, unless the
        // launcher's first-open flag still lets the load answer show it.
        LoadAOA();
        return;
    }
    if (isShowingAd) return;
    // Bound once per ad: a second set would close (and reload) twice.
    Subscribe(*ad);
    if (!constants.canShowAOA) return;
    // Never over another ad (one asked for, or on screen).
    ScreenOverlays& screen = ScreenOverlays::of(engine_);
    // The app-open kind is checked too: its hold runs from the show call to the close or failure,
    // so it also stops a second request that comes before HandleAdOpened sets isShowingAd.
    for (const char* kind : {ScreenOverlays::kInterstitial, ScreenOverlays::kRewarded, ScreenOverlays::kAppOpen})
        if (screen.has(kind)) {
            Log::infof("-------- App open ad not shown: {} open --------", kind);
            return;
        }
    // From the show to its close or failure: the screen, the game's sound and its clock.
    showing_.screen = screen.open(ScreenOverlays::kAppOpen);
    showing_.sound = FullScreenSound::of(engine_).hold(ScreenOverlays::kAppOpen);
    showing_.clock = ClockHolds::of(engine_).hold("app-open ad open");
    Event<AdController::AdType>& shown = AdController::events(engine_).adShownMethod;
    if (shown.size() > 0) {
        Log::info("-------- Showing app open ad --------");
        shown.raise(AdController::AdType::OPEN_AD);
    }
    ad->show();
}

void AppOpenAdManager::Subscribe(AppOpenAd& a) {
    // The close handler stands for the whole set, since all five are added together. An ad gets
    // here again when a later gate stopped its earlier show.
    if (a.onAdFullScreenContentClosed.contains(this, &AppOpenAdManager::HandleAdClosed)) return;
    a.onAdFullScreenContentClosed.add(this, &AppOpenAdManager::HandleAdClosed);
    a.onAdFullScreenContentFailed.add(this, &AppOpenAdManager::HandleAdFailed);
    a.onAdFullScreenContentOpened.add(this, &AppOpenAdManager::HandleAdOpened);
    a.onAdImpressionRecorded.add(this, &AppOpenAdManager::HandleImpression);
    a.onAdPaid.add(this, &AppOpenAdManager::HandlePaid);
}

void AppOpenAdManager::HandleAdOpened() {
    // Tells the launcher that the next return to the foreground comes from this ad, so it does not
    // ask for another one.
    AdConstants::of(engine_).resumeFromAds = true;
    isShowingAd = true;
}

void AppOpenAdManager::HandleAdClosed() {
    showing_ = {};
    ad.reset();
    isShowingAd = false;
    LoadAOA();
}

void AppOpenAdManager::HandleAdFailed(const AppOpenAdError& e) {
    Log::errorf("Failed to present the ad (reason: {})", e.message);
    showing_ = {};
    ad.reset();
    LoadAOA();
}

void AppOpenAdManager::HandlePaid(const AppOpenAdValue& v) {
    if (ad && paidEventMethod.size() > 0) paidEventMethod.raise(ad->responseInfo(), v);
    Log::infof("Received paid event. (currency: {}, value: {}", v.currencyCode, v.valueMicros);
}
