#pragma once
// Test double of the app-open ad SDK: records each call ("initialize",
// "load <id>") and holds its callback until the test finishes it. Its ads
// count their shows; tests raise their events.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/appopen/AppOpenAdSdk.h"

class ScriptedAppOpenAd : public AppOpenAd {
public:
    void show() override { ++shows; }
    AppOpenResponseInfo responseInfo() const override { return info; }

    int shows = 0;
    AppOpenResponseInfo info{"ScriptedAdapter", "scripted"};
    // Subscribers of each event, to see what a show attempt bound.
    int openedHandlers() const { return int(onAdFullScreenContentOpened.size()); }
};

class ScriptedAppOpen : public AppOpenAdSdk {
public:
    void setAppPauseOnBackground(bool on) override;
    void setRaiseAdEventsOnMainThread(bool on) override;
    void setRequestConfiguration(const std::vector<std::string>& ids) override;
    void setConsent(bool personalisedAds) override;
    void initialize(std::function<void(std::optional<AppOpenInitStatus>)> done) override;
    void load(const std::string& adUnitId,
              std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AppOpenAdError>)> done) override;

    // Ends the held initialisation.
    void finishInit(const std::optional<AppOpenInitStatus>& status);
    // Ends the oldest held load: with a new ad (returned), or with `error`.
    std::shared_ptr<ScriptedAppOpenAd> fillLoad();
    void failLoad(const std::string& message = "No fill");

    std::vector<std::string> calls;
    std::vector<std::string> testDeviceIds;
    std::optional<bool> consent;  // the last answer passed on
    int pendingLoads() const { return int(loads_.size()); }
    int count(const std::string& call) const;
    bool has(const std::string& call) const { return count(call) > 0; }

private:
    std::function<void(std::optional<AppOpenInitStatus>)> init_;
    std::vector<std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AppOpenAdError>)>> loads_;
};
