/*
 * Plays the part of an app-open ad SDK with timers and random fill. load() decides at once whether
 * a unit fills and hands out an ad or an error after the delay. The ad's show() leads back into
 * present(), which lets one ad on screen at a time, and close() ends it from the overlay or a
 * timer. Ad events are raised through the main-thread queue, and each showing has a number by
 * which callbacks left from an earlier one are ignored.
 */
#include "sdk/appopen/SandboxAppOpen.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/mediation/SandboxAdOverlay.h"

using engine::Log;

namespace {

// Must be owned by a shared_ptr, as load() makes it: show() passes shared_from_this() on, and the
// posted events keep the ad alive through it.
class SandboxAppOpenAd : public AppOpenAd, public std::enable_shared_from_this<SandboxAppOpenAd> {
public:
    SandboxAppOpenAd(SandboxAppOpen* s, std::weak_ptr<bool> alive, std::string unit)
        : sandbox_(s), alive_(std::move(alive)), unit_(std::move(unit)) {}
    void show() override {
        // An ad can outlive its sandbox; sandbox_ is a plain pointer, so it is followed only while
        // the flag still exists and is true.
        auto a = alive_.lock();
        if (a && *a) sandbox_->present(shared_from_this(), unit_);
    }
    AppOpenResponseInfo responseInfo() const override { return {"SandboxAppOpenAdapter", "sandbox " + unit_}; }

private:
    SandboxAppOpen* sandbox_;
    std::weak_ptr<bool> alive_;
    std::string unit_;
};

void readSeconds(const nlohmann::json& j, const char* key, double& out, double hi) {
    if (!j.contains(key)) return;
    const auto& v = j.at(key);
    // Both limits are accepted values; a rejected one leaves `out` at the default it came with.
    if (v.is_number() && v.get<double>() >= 0 && v.get<double>() <= hi) out = v.get<double>();
    else Log::errorf("settings appopen.sandbox.{}: expected a number in 0..{}, got {}; using {}", key, hi, v.dump(), out);
}

}  // namespace

SandboxAppOpen::Config SandboxAppOpen::readConfig(const nlohmann::json& j) {
    Config c;
    if (j.is_null()) return c;
    if (!j.is_object()) {
        Log::errorf("settings appopen.sandbox: expected an object, got {}; using the defaults", j.dump());
        return c;
    }
    readSeconds(j, "initSeconds", c.initSeconds, 3600);
    readSeconds(j, "loadSeconds", c.loadSeconds, 3600);
    readSeconds(j, "fill", c.fill, 1);
    readSeconds(j, "showSeconds", c.showSeconds, 3600);
    readSeconds(j, "closeButtonSeconds", c.closeButtonSeconds, 3600);
    readSeconds(j, "ecpm", c.ecpm, 100000);
    if (j.contains("failAdUnits")) {
        const auto& v = j.at("failAdUnits");
        bool ok = v.is_array();
        // One entry that is not a string rejects the whole list.
        for (auto& u : v) ok = ok && u.is_string();
        if (ok) c.failAdUnits = v.get<std::vector<std::string>>();
        else Log::errorf("settings appopen.sandbox.failAdUnits: expected a list of ad unit ids, got {}", v.dump());
    }
    if (j.contains("autoClose")) {
        if (j.at("autoClose").is_boolean()) c.autoClose = j.at("autoClose").get<bool>() ? 1 : 0;
        else Log::errorf("settings appopen.sandbox.autoClose: expected true or false, got {}", j.at("autoClose").dump());
    }
    return c;
}

// A negative cfg_.autoClose means unset: ads then close themselves unless the run is interactive.
// cfg_ must be declared before autoClose_ and rng_, which are initialised from it.
SandboxAppOpen::SandboxAppOpen(engine::Engine& e, Config cfg)
    : engine_(e), cfg_(std::move(cfg)), autoClose_(cfg_.autoClose < 0 ? !e.config().interactive : cfg_.autoClose == 1),
      rng_(cfg_.seed) {}

SandboxAppOpen::~SandboxAppOpen() { *alive_ = false; }

void SandboxAppOpen::after(double seconds, std::function<void()> fn) {
    std::weak_ptr<bool> alive = alive_;
    // The flag is checked when the timer fires, so a delay that ends after the sandbox is
    // destroyed posts nothing.
    engine_.After(seconds, [alive, fn = std::move(fn)] {
        auto a = alive.lock();
        if (a && *a) engine::MainThread::post(fn);
    });
}

void SandboxAppOpen::setRequestConfiguration(const std::vector<std::string>& ids) {
    Log::infof("[app-open sandbox] {} test device id(s)", ids.size());
}

void SandboxAppOpen::setConsent(bool personalisedAds) {
    personalised_ = personalisedAds;
    Log::infof("[app-open sandbox] consent received: {} ads", personalisedAds ? "personalised" : "non-personalised");
}

void SandboxAppOpen::initialize(std::function<void(std::optional<AppOpenInitStatus>)> done) {
    after(cfg_.initSeconds, [done = std::move(done)] {
        AppOpenInitStatus s;
        s.adapters["SandboxAppOpenAdapter"] = "Ready";
        done(s);
    });
}

void SandboxAppOpen::load(const std::string& unit,
                          std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AppOpenAdError>)> done) {
    Log::infof("[app-open sandbox] load {} ({})", unit, personalised_ ? "personalised" : "non-personalised, no device id");
    bool failing = std::find(cfg_.failAdUnits.begin(), cfg_.failAdUnits.end(), unit) != cfg_.failAdUnits.end();
    // The draw lies in [0, 1), so fill 0 never fills and fill 1 fills each time; a unit listed to
    // fail uses up no random number.
    bool fills = !failing && std::uniform_real_distribution<double>(0, 1)(rng_) < cfg_.fill;
    std::weak_ptr<bool> alive = alive_;
    after(cfg_.loadSeconds, [this, alive, unit, fills, done = std::move(done)] {
        // The network is looked at when the delay ends, not when it starts, and its error comes
        // before "no fill".
        if (engine::Network::reachability() == engine::NetworkReachability::NotReachable)
            return done(nullptr, AppOpenAdError{2, "Network error: no internet connection"});
        if (!fills) return done(nullptr, AppOpenAdError{3, "No fill (sandbox)"});
        done(std::make_shared<SandboxAppOpenAd>(this, alive, unit), std::nullopt);
    });
}

void SandboxAppOpen::present(const std::shared_ptr<AppOpenAd>& ad, const std::string& unit) {
    if (showing_) {
        return engine::MainThread::post(
            [ad] { ad->onAdFullScreenContentFailed.raise(AppOpenAdError{4, "Another app-open ad is on screen"}); });
    }
    showing_ = true;
    shown_ = ad;
    int id = ++showId_;
    Log::infof("[app-open sandbox] ad {} open ({})", unit,
               autoClose_ ? fmt::format("closes itself after {} s", cfg_.showSeconds) : std::string("the player closes it"));
    if (SandboxAdOverlay* o = SandboxAdOverlay::Shared()) {
        o->openFullScreen("Sandbox app-open ad", [this, id] { close(id); });
        if (cfg_.closeButtonSeconds <= 0) o->showCloseButton(true);
    }
    if (cfg_.closeButtonSeconds > 0)
        after(cfg_.closeButtonSeconds, [this, id] {
            // By now the ad may be closed, or another one open that has its own delay for the
            // button.
            if (id != showId_ || !showing_) return;
            if (SandboxAdOverlay* o = SandboxAdOverlay::Shared()) o->showCloseButton(true);
        });
    if (autoClose_) after(cfg_.showSeconds, [this, id] { close(id); });
    // An ecpm of 5 means 5 USD per 1000 showings: 0.005 USD for this one, or 5 * 1000 = 5000
    // micros.
    AppOpenAdValue value{static_cast<long long>(cfg_.ecpm * 1000.0), "USD", 1};  // ecpm/1000 USD in micros
    engine::MainThread::post([ad, value] {
        ad->onAdFullScreenContentOpened.raise();
        ad->onAdImpressionRecorded.raise();
        ad->onAdPaid.raise(value);
    });
}

void SandboxAppOpen::close(int id) {
    // The overlay and the timer can both get here for one showing; the first wins. If showing 1 is
    // closed by hand, showId_ becomes 2 and the next ad gets 3, so the timer of 1 does nothing.
    if (id != showId_ || !showing_) return;
    showing_ = false;
    ++showId_;
    if (SandboxAdOverlay* o = SandboxAdOverlay::Shared()) o->closeFullScreen();
    Log::info("[app-open sandbox] ad closed");
    // shown_ does not own the ad: if its holders have let go of it, no closed event is raised.
    if (auto ad = shown_.lock()) engine::MainThread::post([ad] { ad->onAdFullScreenContentClosed.raise(); });
}
