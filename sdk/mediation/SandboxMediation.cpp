#include "sdk/mediation/SandboxMediation.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using engine::Log;

namespace {

const AdInfo kBannerInfo{"banner", "sandbox", "Bidding"};
const AdInfo kInterstitialInfo{"interstitial", "sandbox", "Bidding"};
const AdInfo kRewardedInfo{"rewarded_video", "sandbox", "Bidding"};
const MediationError kNoFill{509, "No ads to show (sandbox no fill)"};
const MediationError kNotInitialised{508, "Init failure: load called before the SDK was initialised"};
const MediationError kNotReady{520, "Show called while no ad is ready"};
const MediationError kBusy{521, "Show called while another full-screen ad is open"};

template <class V>
void readNumber(const nlohmann::json& j, const char* key, V& out, double lo, double hi) {
    if (!j.contains(key)) return;
    const auto& v = j.at(key);
    bool ok = v.is_number() && v.get<double>() >= lo && v.get<double>() <= hi;
    if constexpr (std::is_integral_v<V>) ok = ok && v.is_number_integer();
    if (!ok) {
        Log::errorf("settings mediation.sandbox.{}: expected a number in {}..{}, got {}; using {}", key, lo, hi,
                    v.dump(), out);
        return;
    }
    out = v.get<V>();
}

bool validAppKey(const std::string& k) {
    if (k.size() != 9) return false;
    for (char c : k)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

SandboxMediation::Config SandboxMediation::readConfig(const nlohmann::json& j) {
    Config c;
    if (j.is_null()) return c;
    if (!j.is_object()) {
        Log::errorf("settings mediation.sandbox: expected an object, got {}; using the defaults", j.dump());
        return c;
    }
    readNumber(j, "initSeconds", c.initSeconds, 0, 3600);
    readNumber(j, "loadSeconds", c.loadSeconds, 0, 3600);
    readNumber(j, "fill", c.fill, 0, 1);
    readNumber(j, "showSeconds", c.showSeconds, 0, 3600);
    readNumber(j, "rewardSeconds", c.rewardSeconds, 0, 3600);
    readNumber(j, "screenWidth", c.screenWidth, 1, 10000);
    readNumber(j, "revenue", c.revenue, 0, 1000);
    readNumber(j, "seed", c.seed, 0, 4294967295.0);
    return c;
}

SandboxMediation::SandboxMediation(engine::Engine& e, Config cfg) : engine_(e), cfg_(cfg), rng_(cfg.seed) {}

SandboxMediation::~SandboxMediation() { *alive_ = false; }

void SandboxMediation::after(double seconds, std::function<void()> fn) {
    std::weak_ptr<bool> alive = alive_;
    engine_.After(seconds, [alive, fn = std::move(fn)] {
        auto a = alive.lock();
        if (a && *a) fn();
    });
}

bool SandboxMediation::draw() { return std::uniform_real_distribution<double>(0, 1)(rng_) < cfg_.fill; }

void SandboxMediation::setMetaData(const std::string& key, const std::string& value) {
    Log::infof("[mediation sandbox] metadata {} = {}", key, value);
}
void SandboxMediation::setConsent(bool given) { Log::infof("[mediation sandbox] consent {}", given ? "given" : "refused"); }
void SandboxMediation::setPauseGameOnFullScreenAds(bool on) { pauseOnFullScreen_ = on; }
void SandboxMediation::validateIntegration() { Log::info("[mediation sandbox] integration: sandbox adapter, nothing to verify"); }
std::string SandboxMediation::pluginVersion() const { return "sandbox-1.0.0"; }

void SandboxMediation::init(const std::string& appKey) {
    if (!validAppKey(appKey)) {
        // The real SDK refuses a bad key the same way: no completion event.
        Log::errorf("[mediation sandbox] init refused: application key \"{}\" is not 9 lower-case hex digits "
                    "(settings mediation.sdkKey)",
                    appKey);
        return;
    }
    if (initStarted_) return;
    initStarted_ = true;
    after(cfg_.initSeconds, [this] {
        initialized_ = true;
        onInitializationCompleted.raise();
        loadRewarded();
    });
}

void SandboxMediation::onApplicationPause(bool paused) {
    Log::infof("[mediation sandbox] application {}", paused ? "paused" : "resumed");
}

int SandboxMediation::maximalAdaptiveHeight(int width) const { return width >= 728 ? 90 : 50; }

void SandboxMediation::loadBanner(const BannerSize& size, BannerPosition position) {
    int id = ++bannerLoadId_;
    Log::infof("[mediation sandbox] banner load {}x{} at the {}", size.adaptive ? size.containerWidth : size.width,
               size.adaptive ? size.containerHeight : size.height, position == BannerPosition::Top ? "top" : "bottom");
    after(cfg_.loadSeconds, [this, id] {
        if (id != bannerLoadId_) return;  // destroyed or replaced meanwhile
        if (!initialized_) return onBannerLoadFailed.raise(kNotInitialised);
        if (!draw()) return onBannerLoadFailed.raise(kNoFill);
        bannerLoaded_ = true;
        onBannerLoaded.raise(kBannerInfo);
    });
}

void SandboxMediation::displayBanner() {
    if (!bannerLoaded_ || bannerVisible_) return;
    bannerVisible_ = true;
    impression(kBannerInfo);
}

void SandboxMediation::destroyBanner() {
    ++bannerLoadId_;
    bannerLoaded_ = bannerVisible_ = false;
}

void SandboxMediation::loadInterstitial() {
    if (interstitialLoading_ || interstitialReady_) return;
    interstitialLoading_ = true;
    after(cfg_.loadSeconds, [this] {
        interstitialLoading_ = false;
        if (!initialized_) return onInterstitialLoadFailed.raise(kNotInitialised);
        if (!draw()) return onInterstitialLoadFailed.raise(kNoFill);
        interstitialReady_ = true;
        onInterstitialReady.raise(kInterstitialInfo);
    });
}

void SandboxMediation::showInterstitial() {
    if (fullScreen_ != FullScreen::None) return onInterstitialShowFailed.raise(kBusy, kInterstitialInfo);
    if (!interstitialReady_) return onInterstitialShowFailed.raise(kNotReady, kInterstitialInfo);
    interstitialReady_ = false;
    fullScreen_ = FullScreen::Interstitial;
    int id = ++showId_;
    if (pauseOnFullScreen_) {
        timeScaleBefore_ = engine_.timeScale();
        engine_.setTimeScale(0);
    }
    Log::infof("[mediation sandbox] interstitial open (closes after {} s)", cfg_.showSeconds);
    onInterstitialOpened.raise(kInterstitialInfo);
    onInterstitialShowSucceeded.raise(kInterstitialInfo);
    impression(kInterstitialInfo);
    after(cfg_.showSeconds, [this, id] {
        if (id == showId_) closeFullScreen();
    });
}

void SandboxMediation::loadRewarded() {
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    after(cfg_.loadSeconds, [this] {
        rewardedLoading_ = false;
        if (!draw()) {
            // The SDK retries by itself; the ad layer never asks for rewarded loads.
            after(cfg_.loadSeconds * 4, [this] { loadRewarded(); });
            return;
        }
        rewardedAvailable_ = true;
        onRewardedAvailable.raise(kRewardedInfo);
    });
}

void SandboxMediation::showRewardedVideo() {
    if (fullScreen_ != FullScreen::None) return onRewardedShowFailed.raise(kBusy, kRewardedInfo);
    if (!rewardedAvailable_) return onRewardedShowFailed.raise(kNotReady, kRewardedInfo);
    rewardedAvailable_ = false;
    fullScreen_ = FullScreen::Rewarded;
    rewardPaid_ = false;
    int id = ++showId_;
    if (pauseOnFullScreen_) {
        timeScaleBefore_ = engine_.timeScale();
        engine_.setTimeScale(0);
    }
    Log::infof("[mediation sandbox] rewarded open (pays after {} s, closes after {} s)", cfg_.rewardSeconds,
               cfg_.showSeconds);
    onRewardedOpened.raise(kRewardedInfo);
    impression(kRewardedInfo);
    after(cfg_.rewardSeconds, [this, id] {
        if (id != showId_ || fullScreen_ != FullScreen::Rewarded) return;
        rewardPaid_ = true;
        onRewarded.raise(RewardPlacement{}, kRewardedInfo);
    });
    after(std::max(cfg_.showSeconds, cfg_.rewardSeconds), [this, id] {
        if (id == showId_) closeFullScreen();
    });
}

void SandboxMediation::closeFullScreen() {
    FullScreen was = fullScreen_;
    if (was == FullScreen::None) return;
    fullScreen_ = FullScreen::None;
    ++showId_;  // stale timers of this show do nothing now
    if (pauseOnFullScreen_) engine_.setTimeScale(timeScaleBefore_);
    if (was == FullScreen::Interstitial) {
        Log::info("[mediation sandbox] interstitial closed");
        onInterstitialClosed.raise(kInterstitialInfo);
    } else {
        Log::infof("[mediation sandbox] rewarded closed ({})", rewardPaid_ ? "reward paid" : "no reward");
        onRewardedClosed.raise(kRewardedInfo);
        loadRewarded();
    }
}

void SandboxMediation::impression(const AdInfo& info) {
    ImpressionData d{info.adUnit, info.adNetwork, info.instanceName, cfg_.revenue};
    onImpressionDataReady.raise(d);
}
