#pragma once
// Desktop stand-in for the mediation SDK: a test network a person can see.
// Loads end after a latency with a fill rate; a shown banner is a "TEST AD"
// strip, an interstitial a full-screen test ad whose close button appears
// after a short delay, a rewarded ad a full-screen ad with a countdown that
// pays when it ends. In headless runs (or with "autoClose") a full-screen
// ad closes itself after its length, a rewarded one watched to the end.
// Every event reaches its listeners through the main-thread queue.
//
// Settings: section "mediation", object "sandbox" (see
// content/settings/mediation.json), one block per format. Every outcome of
// the network goes through decideLoad, decideShow and deliver, where the
// faults of a misbehaving network are injected (object "faults", see
// SandboxFaults; off unless enabled): latency, load and show failures,
// duplicate and late reward callbacks, pauses of the application during an
// ad with callbacks held until the resume or delivered while paused, and a
// network that drops an open ad without its close event.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ClockHolds.h"
#include "engine/core/Ref.h"
#include "sdk/mediation/MediationSdk.h"
#include "sdk/mediation/SandboxFaults.h"

namespace engine {
class Engine;
}
class SandboxAdOverlay;

class SandboxMediation : public MediationSdk {
public:
    // How one ad format behaves.
    struct Format {
        double fill = 1.0;             // chance that a load fills, 0..1
        double loadSeconds = 1.0;      // real seconds per load
        int loadFailureCode = 509;     // reported when a load does not fill
        double showFailureRate = 0;    // chance that a show fails, 0..1
        int showFailureCode = 520;     // reported when a show fails
        double ecpm = 1.0;             // USD per 1000 impressions
        // Full-screen formats:
        double showSeconds = 5.0;      // length; an auto-closing ad closes after it
        double closeButtonSeconds = 2; // the close button appears after this
        // Rewarded:
        double rewardSeconds = 5.0;        // countdown until the reward
        double rewardCallbackDelay = 0;    // real seconds from the countdown's end to the callback
        int duplicateRewardCallbacks = 0;  // extra reward callbacks after the first
        bool rewardAfterClose = false;     // the reward callback comes after the close event
    };
    struct Config {
        double initSeconds = 0.5;  // real seconds from init() to completion
        int screenWidth = 360;     // dp, a typical phone in portrait
        unsigned seed = 7;         // fill draws, independent of the game's random
        int autoClose = -1;        // 1: full-screen ads close themselves; 0: the player closes; -1: when no player is at the screen (headless)
        Format banner, interstitial, rewarded;
        SandboxFaults::Config faults;
        Config();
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
    float bannerInsetPixels(BannerPosition where) const override;

    bool isInterstitialReady() const override { return interstitialReady_; }
    void loadInterstitial() override;
    void showInterstitial() override;

    bool isRewardedVideoAvailable() const override { return rewardedAvailable_; }
    void loadRewardedVideo() override;
    void showRewardedVideo() override;

    // The player's close button on the open full-screen ad.
    void closeFullScreen();
    bool fullScreenOpen() const { return fullScreen_ != FullScreen::None; }
    bool initialized() const { return initialized_; }
    bool bannerVisible() const { return bannerVisible_; }
    bool autoClosing() const { return autoClose_; }
    const Config& config() const { return cfg_; }
    // New fill, timings and eCPM of each format from the next request on;
    // the start-up parts (init, screen, seed, faults, auto-close) stay.
    void retune(const Config& c);
    const SandboxFaults& faults() const { return faults_; }
    // Callbacks held while the application is paused, raised on the resume.
    size_t heldCallbacks() const { return held_.size(); }
    bool applicationPaused() const { return paused_; }
    // The drawn ads (made on first use), or null.
    SandboxAdOverlay* overlay();

private:
    enum class FullScreen { None, Interstitial, Rewarded };
    // Runs fn after real seconds, unless this sandbox is gone.
    void after(double seconds, std::function<void()> fn);
    // Hands an event to the main-thread queue.
    void deliver(std::function<void()> raise);
    // Raises on the main thread, or holds until the resume while a pause holds.
    void raiseOnMain(std::function<void()> raise);
    bool decideLoad(const Format& f);
    bool decideShow(const Format& f);
    bool chance(double p);
    void loadRewarded();
    void impression(const AdInfo& info, const Format& f);
    void openFullScreen(FullScreen kind, const Format& f);
    void tickRewarded(int id, double endRealTime);
    void payReward();
    // A drop at a random moment of the open ad `id`, a pause during it or in
    // the second after it.
    void strikeDuringAd(int id, double length);
    void dropFullScreen();
    float pixelsPerDp() const;

    engine::Engine& engine_;
    Config cfg_;
    bool autoClose_ = true;
    std::mt19937 rng_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    engine::Ref<SandboxAdOverlay> overlay_;
    bool initialized_ = false;
    bool initStarted_ = false;
    bool pauseOnFullScreen_ = false;
    bool bannerLoaded_ = false;
    bool bannerVisible_ = false;
    BannerSize bannerSize_;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    int bannerLoadId_ = 0;
    bool interstitialReady_ = false;
    bool interstitialLoading_ = false;
    bool rewardedAvailable_ = false;
    bool rewardedLoading_ = false;
    FullScreen fullScreen_ = FullScreen::None;
    int showId_ = 0;
    bool rewardEarned_ = false;
    engine::ClockHolds::Hold pause_;  // the game stands while a full-screen ad is open
    SandboxFaults faults_;
    bool paused_ = false;
    bool holding_ = false;  // this pause holds callbacks until the resume
    std::vector<std::function<void()>> held_;
    bool lateReward_ = false;  // this show's reward callback comes after its close
    int droppedShow_ = 0;      // the show the network dropped last
};
