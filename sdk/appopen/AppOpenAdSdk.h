#pragma once
// The app-open ad SDK as the ad layer sees it: options, initialisation and
// loads by ad unit id. Implementations: SandboxAppOpen (desktop),
// ScriptedAppOpen (tests); AppOpenHost picks the current engine's one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/appopen/AppOpenAd.h"
#include "sdk/appopen/AppOpenTypes.h"

class AppOpenAdSdk {
public:
    virtual ~AppOpenAdSdk() = default;

    // Pause the app while it is in the background (a phone option; kept for
    // the calls' sake on a desktop).
    virtual void setAppPauseOnBackground(bool on) = 0;
    virtual void setRaiseAdEventsOnMainThread(bool on) = 0;
    virtual void setRequestConfiguration(const std::vector<std::string>& testDeviceIds) = 0;
    // The player's answer: personalised ads or not; later requests follow it.
    virtual void setConsent(bool personalisedAds) = 0;
    // Ends in one `done`; no status means the start failed.
    virtual void initialize(std::function<void(std::optional<AppOpenInitStatus>)> done) = 0;
    // Ends in one `done` with an ad, or none and an error.
    virtual void load(const std::string& adUnitId,
                      std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AppOpenAdError>)> done) = 0;

    // The current engine's SDK (see AppOpenHost).
    static AppOpenAdSdk& current();
};
