#pragma once
// The ad test panel: each operation is a button of the panel scene and
// calls the ad controller (nothing while there is none); `debugText`
// shows the latest log line of the application.
#include <string>

#include "engine/Prelude.h"
#include "engine/ui/Text.h"

class TestingAds : public Component {
public:
    static void reflect(Reflector<TestingAds>& r);

    Ref<Text> debugText;  // may be absent

    void OnEnable() override;
    void OnDisable() override;
    // Replaces the text with a rule of 38 "=" and the line.
    void ShowLogsOnText(const std::string& logString, LogKind type);

    void ShowBanner();
    void ShowAdaptiveBanner();
    void ShowNativeBanner();
    void HideBanner();
    void DestroyBanner();
    void HideAdaptiveBanner();
    void DestroyAdaptiveBanner();
    void HideNativeBanner();
    void DestroyNativeBanner();
    void ShowIdleNativeBanner() {}
    void HideIdleNativeBanner() {}
    void RequestStaticAd();
    void ShowStaticAd();
    void RequestInterstitilAd();
    void ShowInterstitilAd();
    void RequestRewardedAd();
    void ShowRewardedAd();
    void RequestRewardedInterstitialAd() {}
    void ShowRewardedInterstitialAd();
    void ShowRateUs();
    void CheckAndShowRewardedAd();
};
