#pragma once
// Test double of the mediation SDK: records every call as a line of text
// ("loadBanner 320x50 Bottom", "setMetaData do_not_sell=false") and raises
// nothing by itself; tests raise the events they need.
#include <string>
#include <vector>

#include "sdk/mediation/MediationSdk.h"

class ScriptedMediation : public MediationSdk {
public:
    void setMetaData(const std::string& key, const std::string& value) override;
    void setConsent(bool given) override;
    void setPauseGameOnFullScreenAds(bool on) override;
    void validateIntegration() override;
    std::string pluginVersion() const override { return version; }
    void init(const std::string& appKey) override;
    void onApplicationPause(bool paused) override;

    int deviceScreenWidth() const override { return screenWidth; }
    int maximalAdaptiveHeight(int width) const override;
    void loadBanner(const BannerSize& size, BannerPosition position) override;
    void displayBanner() override;
    void destroyBanner() override;

    bool isInterstitialReady() const override { return interstitialReady; }
    void loadInterstitial() override;
    void showInterstitial() override;

    bool isRewardedVideoAvailable() const override { return rewardedAvailable; }
    void loadRewardedVideo() override;
    void showRewardedVideo() override;

    // Scripted answers.
    bool interstitialReady = false;
    bool rewardedAvailable = false;
    int screenWidth = 360;  // dp
    std::string version = "scripted-1.0";

    // What was asked, in order.
    std::vector<std::string> calls;
    std::string lastAppKey;
    BannerSize lastBannerSize;
    BannerPosition lastBannerPosition = BannerPosition::Bottom;
    int count(const std::string& prefix) const;  // calls starting with prefix
    bool has(const std::string& call) const;     // an exact call line
};
