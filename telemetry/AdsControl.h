#pragma once
#include "engine/core/Reflection.h"

// One set of ad switches; each feeds the AdConstants flag named beside it.
struct AdsControl {
    int AdDelay = 0;                // adDelay, seconds
    int firstAppOpenAdSession = 0;  // carried in the format, not read
    bool showAppOpenAfterEveryAd = false;  // carried in the format, not read
    bool banner = false;                   // showBannerAd
    bool adaptiveBanner = false;           // showAdaptiveBannerAd
    bool native = false;                   // showNativeBannerAd
    bool staticAd = false;                 // showStaticAd
    bool interstitialAd = false;           // showInterstitialAd
    bool RewardedAd = false;               // showRewardedAd
    bool RewardedInterstitialAd = false;   // showRewardedInterstitialAd
    bool ApplovinAppOpenAd = false;        // showApplovinAppOpen
    bool AdmobAppOpenAd = false;           // showAdmobAppOpen

    static void reflect(engine::Reflector<AdsControl>& r) {
        r.field("AdDelay", &AdsControl::AdDelay)
            .field("firstAppOpenAdSession", &AdsControl::firstAppOpenAdSession)
            .field("showAppOpenAfterEveryAd", &AdsControl::showAppOpenAfterEveryAd)
            .field("banner", &AdsControl::banner)
            .field("adaptiveBanner", &AdsControl::adaptiveBanner)
            .field("native", &AdsControl::native)
            .field("staticAd", &AdsControl::staticAd)
            .field("interstitialAd", &AdsControl::interstitialAd)
            .field("RewardedAd", &AdsControl::RewardedAd)
            .field("RewardedInterstitialAd", &AdsControl::RewardedInterstitialAd)
            .field("ApplovinAppOpenAd", &AdsControl::ApplovinAppOpenAd)
            .field("AdmobAppOpenAd", &AdsControl::AdmobAppOpenAd);
    }
    bool operator==(const AdsControl&) const = default;
};
