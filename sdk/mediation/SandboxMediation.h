#pragma once
// Desktop stand-in for the mediation SDK. Loads end after a latency with a
// configurable fill rate; full-screen ads stay "open" for showSeconds of
// real time (or until closeFullScreen(), the player's close button), and a
// rewarded ad pays once its countdown has run. Settings: section
// "mediation", object "sandbox" (see content/settings/mediation.json).
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sdk/mediation/MediationSdk.h"

namespace engine {
class Engine;
}

class SandboxMediation : public MediationSdk {
public:
    struct Config {
        double initSeconds = 0.5;    // real seconds from init() to completion
        double loadSeconds = 1.0;    // real seconds per ad load
        double fill = 1.0;           // chance that a load fills, 0..1
        double showSeconds = 5.0;    // a full-screen ad closes by itself after this
        double rewardSeconds = 4.0;  // countdown before a rewarded ad pays
        int screenWidth = 360;       // dp, a typical phone in portrait
        double revenue = 0.0015;     // USD per impression
        unsigned seed = 7;           // fill draws, independent of the game's random
    };
    // Reads the config from `sandbox` (an object, or null for defaults);
    // bad values are logged with their setting name and the default kept.
    static Config readConfig(const nlohmann::json& sandbox);

    SandboxMediation(engine::Engine& e, Config cfg);
    ~SandboxMediation() override;

    void setMetaData(const std::string& key, const std::string& value) override;
    void setConsent(bool given) override;
    void setPauseGameOnFullScreenAds(bool on) override;
    void validateIntegration() override;
    std::string pluginVersion() const override;
    void init(const std::string& appKey) override;
    void onApplicationPause(bool paused) override;

    int deviceScreenWidth() const override { return cfg_.screenWidth; }
    int maximalAdaptiveHeight(int width) const override;
    void loadBanner(const BannerSize& size, BannerPosition position) override;
    void displayBanner() override;
    void destroyBanner() override;

    bool isInterstitialReady() const override { return interstitialReady_; }
    void loadInterstitial() override;
    void showInterstitial() override;

    bool isRewardedVideoAvailable() const override { return rewardedAvailable_; }
    void showRewardedVideo() override;

    // The player's close button on the open full-screen ad.
    void closeFullScreen();
    bool fullScreenOpen() const { return fullScreen_ != FullScreen::None; }
    bool initialized() const { return initialized_; }
    bool bannerVisible() const { return bannerVisible_; }
    const Config& config() const { return cfg_; }

private:
    enum class FullScreen { None, Interstitial, Rewarded };
    void after(double seconds, std::function<void()> fn);
    bool draw();
    void loadRewarded();
    void impression(const AdInfo& info);

    engine::Engine& engine_;
    Config cfg_;
    std::mt19937 rng_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool initialized_ = false;
    bool initStarted_ = false;
    bool pauseOnFullScreen_ = false;
    bool bannerLoaded_ = false;
    bool bannerVisible_ = false;
    int bannerLoadId_ = 0;
    bool interstitialReady_ = false;
    bool interstitialLoading_ = false;
    bool rewardedAvailable_ = false;
    bool rewardedLoading_ = false;
    FullScreen fullScreen_ = FullScreen::None;
    int showId_ = 0;
    bool rewardPaid_ = false;
    float timeScaleBefore_ = 1;
};
