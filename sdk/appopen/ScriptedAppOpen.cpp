/*
 * Writes each request into `calls` as text and parks its callback, so a test decides when and how
 * the request ends. Initialisation has a single slot, where a second request replaces the first;
 * loads queue up and end oldest first.
 */
#include "sdk/appopen/ScriptedAppOpen.h"

#include <algorithm>
#include <utility>

void ScriptedAppOpen::setAppPauseOnBackground(bool on) { calls.push_back(std::string("pauseOnBackground ") + (on ? "on" : "off")); }
void ScriptedAppOpen::setRaiseAdEventsOnMainThread(bool on) {
    calls.push_back(std::string("mainThreadEvents ") + (on ? "on" : "off"));
}
void ScriptedAppOpen::setRequestConfiguration(const std::vector<std::string>& ids) {
    calls.push_back("requestConfiguration");
    testDeviceIds = ids;
}

void ScriptedAppOpen::setConsent(bool personalisedAds) {
    calls.push_back(std::string("consent ") + (personalisedAds ? "personalised" : "non-personalised"));
    consent = personalisedAds;
}

void ScriptedAppOpen::initialize(std::function<void(std::optional<AppOpenInitStatus>)> done) {
    calls.push_back("initialize");
    init_ = std::move(done);
}

void ScriptedAppOpen::load(const std::string& id, std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AppOpenAdError>)> done) {
    calls.push_back("load " + id);
    loads_.push_back(std::move(done));
}

void ScriptedAppOpen::finishInit(const std::optional<AppOpenInitStatus>& status) {
    // The slot is emptied before the callback runs, so a callback that initialises again keeps its
    // new request, and a second finishInit does nothing.
    if (auto fn = std::exchange(init_, nullptr)) fn(status);
}

std::shared_ptr<ScriptedAppOpenAd> ScriptedAppOpen::fillLoad() {
    if (loads_.empty()) return nullptr;
    auto fn = std::move(loads_.front());
    // Off the queue before the call, since the callback may itself call load and grow the vector.
    loads_.erase(loads_.begin());
    auto ad = std::make_shared<ScriptedAppOpenAd>();
    fn(ad, std::nullopt);
    return ad;
}

void ScriptedAppOpen::failLoad(const std::string& message) {
    if (loads_.empty()) return;
    auto fn = std::move(loads_.front());
    loads_.erase(loads_.begin());
    fn(nullptr, AppOpenAdError{3, message});
}

// Whole strings must match: after load("a"), count("load a") is 1 and count("load") is 0.
int ScriptedAppOpen::count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
