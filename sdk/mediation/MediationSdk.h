#pragma once
// The mediation ad SDK as the ad layer sees it: banners, interstitials,
// rewarded ads and impression data. Every event is raised on the main
// thread. Implementations: SandboxMediation (desktop), ScriptedMediation
// (tests); MediationHost picks the current engine's one.
#include <string>

#include "engine/core/Event.h"
#include "sdk/mediation/AdInfo.h"
#include "sdk/mediation/BannerSize.h"
#include "sdk/mediation/ImpressionData.h"
#include "sdk/mediation/MediationError.h"
#include "sdk/mediation/RewardPlacement.h"

class MediationSdk {
public:
    virtual ~MediationSdk() = default;

    // --- set-up -----------------------------------------------------------
    virtual void setMetaData(const std::string& key, const std::string& value) = 0;
    virtual void setConsent(bool given) = 0;
    // Pause the game while a full-screen ad is open.
    virtual void setPauseGameOnFullScreenAds(bool on) = 0;
    // Diagnostic log output only.
    virtual void validateIntegration() = 0;
    virtual std::string pluginVersion() const = 0;
    // Ends in onInitializationCompleted.
    virtual void init(const std::string& appKey) = 0;
    virtual void onApplicationPause(bool paused) = 0;

    // --- banners ----------------------------------------------------------
    virtual int deviceScreenWidth() const = 0;                 // dp
    virtual int maximalAdaptiveHeight(int width) const = 0;    // dp
    // Ends in exactly one onBannerLoaded or onBannerLoadFailed.
    virtual void loadBanner(const BannerSize& size, BannerPosition position) = 0;
    virtual void displayBanner() = 0;
    virtual void destroyBanner() = 0;
    // Screen pixels a shown banner covers at that edge (0: none there), for
    // UI that keeps clear of it.
    virtual float bannerInsetPixels(BannerPosition /*where*/) const { return 0; }

    // --- interstitials ----------------------------------------------------
    virtual bool isInterstitialReady() const = 0;
    virtual void loadInterstitial() = 0;
    virtual void showInterstitial() = 0;

    // --- rewarded (the SDK keeps one loaded by itself) --------------------
    virtual bool isRewardedVideoAvailable() const = 0;
    // An explicit reload; nothing while one is loaded or loading.
    virtual void loadRewardedVideo() = 0;
    virtual void showRewardedVideo() = 0;

    // --- events -----------------------------------------------------------
    engine::Event<> onInitializationCompleted;

    engine::Event<const AdInfo&> onBannerLoaded;
    engine::Event<const MediationError&> onBannerLoadFailed;
    engine::Event<const AdInfo&> onBannerClicked;
    engine::Event<const AdInfo&> onBannerScreenPresented;
    engine::Event<const AdInfo&> onBannerScreenDismissed;
    engine::Event<const AdInfo&> onBannerLeftApplication;

    engine::Event<const AdInfo&> onInterstitialReady;
    engine::Event<const MediationError&> onInterstitialLoadFailed;
    engine::Event<const AdInfo&> onInterstitialOpened;
    engine::Event<const AdInfo&> onInterstitialClicked;
    engine::Event<const AdInfo&> onInterstitialShowSucceeded;
    engine::Event<const MediationError&, const AdInfo&> onInterstitialShowFailed;
    engine::Event<const AdInfo&> onInterstitialClosed;

    engine::Event<const AdInfo&> onRewardedOpened;
    engine::Event<const AdInfo&> onRewardedClosed;
    engine::Event<const AdInfo&> onRewardedAvailable;
    engine::Event<const MediationError&, const AdInfo&> onRewardedShowFailed;
    engine::Event<const RewardPlacement&, const AdInfo&> onRewarded;
    engine::Event<const RewardPlacement&, const AdInfo&> onRewardedClicked;

    engine::Event<const ImpressionData&> onImpressionDataReady;

    // The current engine's SDK (see MediationHost).
    static MediationSdk& current();
};
