#pragma once
// Desktop stand-in for the app-open ad SDK: a test network a person can see.
// Loads end after a latency and fill (ad units listed in "failAdUnits" never
// fill); a shown ad is a full-screen test ad on the sandbox overlay, with a
// close button after "closeButtonSeconds". Headless runs (or "autoClose")
// close it after "showSeconds". Events go through the main-thread queue.
//
// Settings: section "appopen", object "sandbox" (content/settings/appopen.json).
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sdk/appopen/AppOpenAdSdk.h"

namespace engine {
class Engine;
}

class SandboxAppOpen : public AppOpenAdSdk {
public:
    struct Config {
        double initSeconds = 0.3;         // real seconds from initialize() to its answer
        double loadSeconds = 1.0;         // real seconds per load
        double fill = 1.0;                // chance that a load fills, 0..1
        std::vector<std::string> failAdUnits;  // never fill: the tier walk on a desktop
        double showSeconds = 5.0;         // an auto-closing ad closes after this
        double closeButtonSeconds = 1.0;  // the close button appears after this
        double ecpm = 8.0;                // USD per 1000 impressions, for the paid event
        int autoClose = -1;               // 1: closes itself; 0: the player closes; -1: when headless
        unsigned seed = 11;
    };
    static Config readConfig(const nlohmann::json& sandbox);

    SandboxAppOpen(engine::Engine& e, Config cfg);
    ~SandboxAppOpen() override;

    void setAppPauseOnBackground(bool) override {}
    void setRaiseAdEventsOnMainThread(bool) override {}
    void setRequestConfiguration(const std::vector<std::string>& testDeviceIds) override;
    void setConsent(bool personalisedAds) override;
    bool personalised() const { return personalised_; }
    void initialize(std::function<void(std::optional<AppOpenInitStatus>)> done) override;
    void load(const std::string& adUnitId,
              std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AppOpenAdError>)> done) override;

    bool autoClosing() const { return autoClose_; }
    bool adOnScreen() const { return showing_; }

    // For the ads it hands out.
    void present(const std::shared_ptr<AppOpenAd>& ad, const std::string& adUnitId);
    void after(double seconds, std::function<void()> fn);

private:
    void close(int id);

    engine::Engine& engine_;
    Config cfg_;
    bool autoClose_ = true;
    std::mt19937 rng_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool showing_ = false;
    int showId_ = 0;
    std::weak_ptr<AppOpenAd> shown_;
    bool personalised_ = false;  // until told: no personal data in requests
};
