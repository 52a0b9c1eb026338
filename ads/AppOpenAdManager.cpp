/*
 * Loads, holds and shows one app-open ad. A load tries tier after tier until an ad arrives, and a
 * show request checks its gates, then either presents the held ad or starts a load. When an ad
 * closes or fails to present, it is dropped and the next load begins. The ad's events feed
 * isShowingAd and the shared AdConstants::resumeFromAds, which also gates later show requests.
 */
#include "ads/AppOpenAdManager.h"

#include <chrono>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "ads/AppOpenAdLauncher.h"
#include "sdk/appopen/AppOpenAdSdk.h"

namespace {
std::unique_ptr<AppOpenAdManager>& slot() {
    static std::unique_ptr<AppOpenAdManager> m;
    return m;
}
double now() {
    if (AppOpenAdManager::utcNow) return AppOpenAdManager::utcNow();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

AppOpenAdManager* AppOpenAdManager::Instance() {
    if (!slot()) slot() = std::make_unique<AppOpenAdManager>();
    return slot().get();
}

void AppOpenAdManager::ResetInstance() {
    slot().reset();
    // These statics outlive the object, so replacing the manager alone would carry their values
    // over. The clock override and the event subscribers are left as they are.
    ConfigOpenApp = ConfigResumeApp = true;
    hasDisplayedFirstAd = ResumeFromAds = false;
}

// The limit is exclusive: an ad loaded at second 1000 counts as available until just before second
// 15400. A stale ad stays held until a later load replaces it.
bool AppOpenAdManager::IsAdAvailable() const { return ad && now() - loadTime < kAdLifetimeSeconds; }

void AppOpenAdManager::LoadAOA() {
    std::string id = tierIndex == 3 ? AdsIds::AppOpenAdTier3() : tierIndex == 2 ? AdsIds::AppOpenAdTier2() : AdsIds::AppOpenAdTier1();
    // The manager lives for the process; a reset one (tests) ignores late answers.
    AppOpenAdManager* self = this;
    AppOpenAdSdk::current().load(id, [self, id](std::shared_ptr<AppOpenAd> loaded, std::optional<AppOpenAdError> error) {
        // Compares the captured pointer with the current manager before using it, since a reset
        // may have destroyed the object while the request was under way.
        if (slot().get() != self) return;
        if (!loaded) {
            Log::errorf("Failed to load AOA tier {} - id: {}. Reason: {}", self->tierIndex, id,
                        error ? error->message : std::string("unknown"));
            // With tier 1 failing, the index goes to 2, then 3, each with a new request. A failure
            // at 3 makes it 4, which sets it back to 1 and ends the walk until something calls
            // LoadAOA again.
            ++self->tierIndex;
            if (self->tierIndex <= 3) self->LoadAOA();
            else self->tierIndex = 1;
            return;
        }
        self->ad = std::move(loaded);
        self->tierIndex = 1;
        self->loadTime = now();
        Log::info("-------- App open ad loaded --------");
        AppOpenAdLauncher* launcher = AppOpenAdLauncher::Instance();
        if (launcher && launcher->showShowOpenAdOnOpen && ConfigOpenApp) {
            self->ShowAdIfAvailable();
            // Cleared whether or not a gate refused the ad, so later loads do not show by
            // themselves.
            launcher->showShowOpenAdOnOpen = false;
        }
    });
}

void AppOpenAdManager::ShowAdIfAvailable() {
    bool remoteOn = true;
    appOpenSwitchQuery.raise(remoteOn);
    // These gates precede the availability check, so a closed one also prevents the load below. An
    // unset "AppOpencheck_" reads as 0 and blocks.
    if (PreferenceStore::GetInt("AppOpencheck_", 0) == 0 || !remoteOn || !AdConstants::shouldDisplayAds() ||
        AdConstants::resumeFromAds)
        return;
    Log::infof("-------- App open ad available: {}, showing: {} --------", IsAdAvailable(), isShowingAd);
    if (!IsAdAvailable()) {
        LoadAOA();
        return;
    }
    if (isShowingAd) return;
    // Bound once per ad: a second set would close (and reload) twice.
    Subscribe(*ad);
    // A refusal here leaves the ad held with its handlers bound, so a later request passes through
    // Subscribe again with the same ad.
    if (!AdConstants::canShowAOA) return;
    if (AdController::adShownMethod.size() > 0) {
        Log::info("-------- Showing app open ad --------");
        AdController::adShownMethod.raise(AdController::AdType::OPEN_AD);
    }
    ad->show();
}

void AppOpenAdManager::Subscribe(AppOpenAd& a) {
    // The five handlers are added together, so finding the closed handler means that all are
    // bound.
    if (a.onAdFullScreenContentClosed.contains(this, &AppOpenAdManager::HandleAdClosed)) return;
    a.onAdFullScreenContentClosed.add(this, &AppOpenAdManager::HandleAdClosed);
    a.onAdFullScreenContentFailed.add(this, &AppOpenAdManager::HandleAdFailed);
    a.onAdFullScreenContentOpened.add(this, &AppOpenAdManager::HandleAdOpened);
    a.onAdImpressionRecorded.add(this, &AppOpenAdManager::HandleImpression);
    a.onAdPaid.add(this, &AppOpenAdManager::HandlePaid);
}

void AppOpenAdManager::HandleAdOpened() {
    AdConstants::resumeFromAds = true;
    isShowingAd = true;
}

void AppOpenAdManager::HandleAdClosed() {
    ad.reset();
    isShowingAd = false;
    LoadAOA();
}

void AppOpenAdManager::HandleAdFailed(const AppOpenAdError& e) {
    Log::errorf("Failed to present the ad (reason: {})", e.message);
    ad.reset();
    LoadAOA();
}

void AppOpenAdManager::HandlePaid(const AppOpenAdValue& v) {
    // The response info comes from the held ad, so a paid event arriving after the ad was dropped
    // is only logged.
    if (ad && paidEventMethod.size() > 0) paidEventMethod.raise(ad->responseInfo(), v);
    Log::infof("Received paid event. (currency: {}, value: {}", v.currencyCode, v.valueMicros);
}
