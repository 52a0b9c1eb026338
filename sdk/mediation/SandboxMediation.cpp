/*
 * Plays a mediation SDK without a network: loads, shows and rewards are timers and seeded random
 * draws, and results come back as events. Timed steps go through after(); events go through
 * deliver(), which may add a fault delay, then raiseOnMain(), which posts to the main thread and
 * can hold events during a pause. Interstitial and rewarded ads share one full-screen slot,
 * fullScreen_, and showId_ rises at each open, close and drop so timers of an earlier show can
 * tell they are stale. init() starts the rewarded loading cycle, which then renews itself after
 * each show.
 */
#include "sdk/mediation/SandboxMediation.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/mediation/SandboxAdOverlay.h"

using engine::Log;

namespace {

const AdInfo kBannerInfo{"banner", "sandbox", "Bidding"};
const AdInfo kInterstitialInfo{"interstitial", "sandbox", "Bidding"};
const AdInfo kRewardedInfo{"rewarded_video", "sandbox", "Bidding"};
const MediationError kNotInitialised{508, "Init failure: load called before the SDK was initialised"};
const MediationError kNotReady{520, "Show called while no ad is ready"};
const MediationError kBusy{521, "Show called while another full-screen ad is open"};
const MediationError kNoNetwork{606, "No internet connection"};

// The engine's reachability decides every load as it ends (--offline, the network switch file).
bool offline() { return engine::Network::reachability() == engine::NetworkReachability::NotReachable; }

template <class V>
void readNumber(const nlohmann::json& j, const std::string& where, const char* key, V& out, double lo, double hi) {
    if (!j.contains(key)) return;
    const auto& v = j.at(key);
    // Compared as double before the conversion, so a value too big for V is rejected and not
    // narrowed. With bounds 0..1, a fill of 1.5 is logged and the value already in out stays.
    bool ok = v.is_number() && v.get<double>() >= lo && v.get<double>() <= hi;
    if constexpr (std::is_integral_v<V>) ok = ok && v.is_number_integer();
    if (!ok) {
        Log::errorf("settings {}.{}: expected a number in {}..{}, got {}; using {}", where, key, lo, hi, v.dump(), out);
        return;
    }
    out = v.get<V>();
}

void readBool(const nlohmann::json& j, const std::string& where, const char* key, bool& out) {
    if (!j.contains(key)) return;
    if (!j.at(key).is_boolean()) {
        Log::errorf("settings {}.{}: expected true or false, got {}; using {}", where, key, j.at(key).dump(), out);
        return;
    }
    out = j.at(key).get<bool>();
}

void readFormat(const nlohmann::json& j, const std::string& where, SandboxMediation::Format& f) {
    if (!j.is_object()) {
        Log::errorf("settings {}: expected an object, got {}; using the defaults", where, j.dump());
        return;
    }
    readNumber(j, where, "fill", f.fill, 0, 1);
    readNumber(j, where, "loadSeconds", f.loadSeconds, 0, 3600);
    readNumber(j, where, "loadFailureCode", f.loadFailureCode, 1, 999999);
    readNumber(j, where, "showFailureRate", f.showFailureRate, 0, 1);
    readNumber(j, where, "showFailureCode", f.showFailureCode, 1, 999999);
    readNumber(j, where, "ecpm", f.ecpm, 0, 100000);
    readNumber(j, where, "showSeconds", f.showSeconds, 0, 3600);
    readNumber(j, where, "closeButtonSeconds", f.closeButtonSeconds, 0, 3600);
    readNumber(j, where, "rewardSeconds", f.rewardSeconds, 0, 3600);
    readNumber(j, where, "rewardCallbackDelay", f.rewardCallbackDelay, 0, 3600);
    readNumber(j, where, "duplicateRewardCallbacks", f.duplicateRewardCallbacks, 0, 100);
    readBool(j, where, "rewardAfterClose", f.rewardAfterClose);
}

void readFaults(const nlohmann::json& j, const std::string& where, SandboxFaults::Config& f) {
    if (!j.is_object()) {
        Log::errorf("settings {}: expected an object, got {}; no faults", where, j.dump());
        return;
    }
    readBool(j, where, "enabled", f.enabled);
    for (auto [key, rate] : {std::pair{"loadFailureRate", &f.loadFailureRate}, {"showFailureRate", &f.showFailureRate},
                             {"duplicateRewardRate", &f.duplicateRewardRate}, {"lateRewardRate", &f.lateRewardRate},
                             {"pauseRate", &f.pauseRate}, {"holdWhilePausedRate", &f.holdWhilePausedRate},
                             {"dropRate", &f.dropRate}})
        readNumber(j, where, key, *rate, 0, 1);
    readNumber(j, where, "latencySeconds", f.latencySeconds, 0, 60);
    readNumber(j, where, "lateRewardSeconds", f.lateRewardSeconds, 0, 60);
    readNumber(j, where, "pauseSeconds", f.pauseSeconds, 0.1, 3600);
}

bool validAppKey(const std::string& k) {
    if (k.size() != 9) return false;
    for (char c : k)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

MediationError noFill(const SandboxMediation::Format& f) { return {f.loadFailureCode, "No ads to show (sandbox no fill)"}; }
MediationError showFailure(const SandboxMediation::Format& f) { return {f.showFailureCode, "Sandbox show failure"}; }

}  // namespace

SandboxMediation::Config::Config() {
    // Typical sandbox eCPMs: banners earn little, rewarded video the most.
    banner.ecpm = 0.6;
    interstitial.ecpm = 6.0;
    interstitial.closeButtonSeconds = 2;
    rewarded.ecpm = 12.0;
    rewarded.closeButtonSeconds = 0;  // a rewarded ad may be given up at once (no reward)
}

SandboxMediation::Config SandboxMediation::readConfig(const nlohmann::json& j) {
    // Starts from the constructor's defaults, and the readers overwrite only the keys they find
    // valid, so a partial or faulty section still gives a complete config.
    Config c;
    if (j.is_null()) return c;
    if (!j.is_object()) {
        Log::errorf("settings mediation.sandbox: expected an object, got {}; using the defaults", j.dump());
        return c;
    }
    const std::string where = "mediation.sandbox";
    readNumber(j, where, "initSeconds", c.initSeconds, 0, 3600);
    readNumber(j, where, "screenWidth", c.screenWidth, 1, 10000);
    readNumber(j, where, "seed", c.seed, 0, 4294967295.0);
    if (j.contains("autoClose")) {
        bool on = false;
        readBool(j, where, "autoClose", on);
        // readBool leaves on at false for a bad value, which would pass for a choice; the type is
        // tested again so that autoClose stays unset.
        if (j.at("autoClose").is_boolean()) c.autoClose = on ? 1 : 0;
    }
    for (auto [key, f] : {std::pair{"banner", &c.banner}, {"interstitial", &c.interstitial}, {"rewarded", &c.rewarded}})
        if (j.contains(key)) readFormat(j.at(key), where + "." + key, *f);
    if (j.contains("faults")) readFaults(j.at("faults"), where + ".faults", c.faults);
    return c;
}

// A negative autoClose means unset: ads then close themselves unless the engine runs
// interactively. Faults draw from their own generator, seeded one higher, so the two do not run
// through the same sequence.
SandboxMediation::SandboxMediation(engine::Engine& e, Config cfg)
    : engine_(e), cfg_(cfg), autoClose_(cfg.autoClose < 0 ? !e.config().interactive : cfg.autoClose == 1), rng_(cfg.seed),
      faults_(cfg.faults, cfg.seed + 1) {}

// Engine timers and posted callbacks may outlive this object; they hold a weak reference to the
// flag and do nothing once it is false or gone.
SandboxMediation::~SandboxMediation() { *alive_ = false; }

void SandboxMediation::retune(const Config& c) {
    // Only the three formats change; seed, faults, auto-close and screen width stay as built.
    // Timers already running keep their delay, but fill and failure rates are read when a load
    // ends or a show starts, so those follow the new values at once.
    cfg_.banner = c.banner;
    cfg_.interstitial = c.interstitial;
    cfg_.rewarded = c.rewarded;
    engine::Log::info("mediation sandbox: ad formats retuned from the saved settings");
}

void SandboxMediation::after(double seconds, std::function<void()> fn) {
    std::weak_ptr<bool> alive = alive_;
    engine_.After(seconds, [alive, fn = std::move(fn)] {
        auto a = alive.lock();
        if (a && *a) fn();
    });
}

void SandboxMediation::deliver(std::function<void()> raise) {
    // Each event draws its own delay, so with faults on two events can swap places: one late by
    // 0.12 s arrives after the next one late by 0.03 s. Events that must stay in order have to
    // share one deliver() call.
    const double late = faults_.latency();
    if (late > 0) after(late, [this, raise = std::move(raise)] { raiseOnMain(raise); });
    else raiseOnMain(std::move(raise));
}

void SandboxMediation::raiseOnMain(std::function<void()> raise) {
    std::weak_ptr<bool> alive = alive_;
    engine::MainThread::post([this, alive, raise = std::move(raise)] {
        auto a = alive.lock();
        if (!a || !*a) return;
        // The hold is tested when the post runs, not when it was made, so an event posted before a
        // pause is held as well if the pause gets there first.
        if (holding_) {
            faults_.countHeld();
            held_.push_back(raise);
            return;
        }
        raise();
    });
}

// The draw lies in 0 up to but not including 1, so a p of 0 never succeeds and a p of 1 does.
bool SandboxMediation::chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
bool SandboxMediation::decideLoad(const Format& f) { return !faults_.failLoad() && chance(f.fill); }
bool SandboxMediation::decideShow(const Format& f) {
    return !faults_.failShow() && (f.showFailureRate <= 0 || !chance(f.showFailureRate));
}

SandboxAdOverlay* SandboxMediation::overlay() {
    // Fetched on first use and again if the overlay is gone. Code that only hides things tests
    // overlay_ itself, so it does not build an overlay just to hide it.
    if (!overlay_) overlay_ = SandboxAdOverlay::Shared();
    return overlay_.get();
}

float SandboxMediation::pixelsPerDp() const {
    // A 1080 px wide screen with screenWidth 360 gives 3 px per dp, so a 50 dp banner is 150 px
    // tall.
    return cfg_.screenWidth > 0 ? float(engine::Screen::width()) / float(cfg_.screenWidth) : 1.f;
}

void SandboxMediation::setMetaData(const std::string& key, const std::string& value) {
    Log::infof("[mediation sandbox] metadata {} = {}", key, value);
}
void SandboxMediation::setConsent(bool given) { Log::infof("[mediation sandbox] consent {}", given ? "given" : "refused"); }
void SandboxMediation::setPauseGameOnFullScreenAds(bool on) { pauseOnFullScreen_ = on; }
void SandboxMediation::validateIntegration() { Log::info("[mediation sandbox] integration: sandbox adapter, nothing to verify"); }
std::string SandboxMediation::pluginVersion() const { return "sandbox-1.1.0"; }

void SandboxMediation::init(const std::string& appKey) {
    if (!validAppKey(appKey)) {
        // The real SDK refuses a bad key the same way: no completion event.
        Log::errorf("[mediation sandbox] init refused: application key \"{}\" is not 9 lower-case hex digits "
                    "(settings mediation.sdkKey)",
                    appKey);
        return;
    }
    // Further calls do nothing, so completion is reported once. A refused key does not count as a
    // start, so init can be called again with a valid one.
    if (initStarted_) return;
    initStarted_ = true;
    after(cfg_.initSeconds, [this] {
        initialized_ = true;
        deliver([this] { onInitializationCompleted.raise(); });
        loadRewarded();
    });
}

void SandboxMediation::onApplicationPause(bool paused) {
    Log::infof("[mediation sandbox] application {}", paused ? "paused" : "resumed");
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        holding_ = faults_.holdWhilePaused();
        return;
    }
    // Cleared before the reposting, or the events would go straight back into held_. Each is
    // posted, not called, so if the application pauses again before they run they can be held once
    // more.
    holding_ = false;
    auto held = std::move(held_);
    held_.clear();
    for (auto& raise : held) raiseOnMain(std::move(raise));  // in their order
}

// ------------------------------------------------------------------ banners

int SandboxMediation::maximalAdaptiveHeight(int width) const { return width >= 728 ? 90 : 50; }

void SandboxMediation::loadBanner(const BannerSize& size, BannerPosition position) {
    // Names this load. A later loadBanner() or destroyBanner() raises the counter, so with load 1
    // pending and load 2 started, the timer of load 1 sees 2 and ends without an event.
    int id = ++bannerLoadId_;
    bannerSize_ = size;
    bannerPosition_ = position;
    Log::infof("[mediation sandbox] banner load {}x{} at the {}", size.adaptive ? size.containerWidth : size.width,
               size.adaptive ? size.containerHeight : size.height, position == BannerPosition::Top ? "top" : "bottom");
    after(cfg_.banner.loadSeconds, [this, id] {
        if (id != bannerLoadId_) return;  // destroyed or replaced meanwhile
        // Start-up and network are judged as the load ends: a call made 1 s before the SDK is
        // ready can still succeed if loading takes 2 s.
        if (!initialized_) return deliver([this] { onBannerLoadFailed.raise(kNotInitialised); });
        if (offline()) return deliver([this] { onBannerLoadFailed.raise(kNoNetwork); });
        if (!decideLoad(cfg_.banner)) return deliver([this, e = noFill(cfg_.banner)] { onBannerLoadFailed.raise(e); });
        bannerLoaded_ = true;
        deliver([this] { onBannerLoaded.raise(kBannerInfo); });
    });
}

void SandboxMediation::displayBanner() {
    if (!bannerLoaded_ || bannerVisible_) return;
    bannerVisible_ = true;
    int h = bannerSize_.adaptive ? bannerSize_.containerHeight : bannerSize_.height;
    if (SandboxAdOverlay* o = overlay())
        o->showBanner(float(h) * pixelsPerDp(), bannerPosition_, "TEST AD");
    impression(kBannerInfo, cfg_.banner);
}

void SandboxMediation::destroyBanner() {
    ++bannerLoadId_;
    bannerLoaded_ = bannerVisible_ = false;
    if (overlay_) overlay_->hideBanner();
}

float SandboxMediation::bannerInsetPixels(BannerPosition where) const {
    if (!bannerVisible_ || where != bannerPosition_) return 0;
    int h = bannerSize_.adaptive ? bannerSize_.containerHeight : bannerSize_.height;
    return float(h) * pixelsPerDp();
}

// ------------------------------------------------------------------ interstitials

void SandboxMediation::loadInterstitial() {
    // One load at a time and one ad in stock. A failed load is not retried here, unlike a rewarded
    // one; the caller has to ask again.
    if (interstitialLoading_ || interstitialReady_) return;
    interstitialLoading_ = true;
    after(cfg_.interstitial.loadSeconds, [this] {
        interstitialLoading_ = false;
        if (!initialized_) return deliver([this] { onInterstitialLoadFailed.raise(kNotInitialised); });
        if (offline()) return deliver([this] { onInterstitialLoadFailed.raise(kNoNetwork); });
        if (!decideLoad(cfg_.interstitial))
            return deliver([this, e = noFill(cfg_.interstitial)] { onInterstitialLoadFailed.raise(e); });
        interstitialReady_ = true;
        deliver([this] { onInterstitialReady.raise(kInterstitialInfo); });
    });
}

void SandboxMediation::showInterstitial() {
    if (fullScreen_ != FullScreen::None) return deliver([this] { onInterstitialShowFailed.raise(kBusy, kInterstitialInfo); });
    if (!interstitialReady_) return deliver([this] { onInterstitialShowFailed.raise(kNotReady, kInterstitialInfo); });
    // Used up before the outcome is known: a failed show also costs the ad and needs a new load.
    // The busy case above leaves a ready ad untouched.
    interstitialReady_ = false;
    if (!decideShow(cfg_.interstitial))
        return deliver([this, e = showFailure(cfg_.interstitial)] { onInterstitialShowFailed.raise(e, kInterstitialInfo); });
    openFullScreen(FullScreen::Interstitial, cfg_.interstitial);
    // Both in one delivery, so fault delays cannot part or swap them.
    deliver([this] {
        onInterstitialOpened.raise(kInterstitialInfo);
        onInterstitialShowSucceeded.raise(kInterstitialInfo);
    });
    impression(kInterstitialInfo, cfg_.interstitial);
}

// ------------------------------------------------------------------ rewarded

void SandboxMediation::loadRewardedVideo() { loadRewarded(); }

void SandboxMediation::loadRewarded() {
    // Init, the end of a show, the retry timer and explicit calls all come here; this guard turns
    // the surplus ones into nothing.
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    after(cfg_.rewarded.loadSeconds, [this] {
        rewardedLoading_ = false;
        // No event reports a failed load. With loadSeconds 2, the next try starts 8 s after the
        // failure and ends 10 s after it.
        if (offline() || !decideLoad(cfg_.rewarded)) {
            // The SDK retries by itself.
            after(cfg_.rewarded.loadSeconds * 4, [this] { loadRewarded(); });
            return;
        }
        rewardedAvailable_ = true;
        deliver([this] { onRewardedAvailable.raise(kRewardedInfo); });
    });
}

void SandboxMediation::showRewardedVideo() {
    if (fullScreen_ != FullScreen::None) return deliver([this] { onRewardedShowFailed.raise(kBusy, kRewardedInfo); });
    if (!rewardedAvailable_) return deliver([this] { onRewardedShowFailed.raise(kNotReady, kRewardedInfo); });
    rewardedAvailable_ = false;
    if (!decideShow(cfg_.rewarded)) {
        deliver([this, e = showFailure(cfg_.rewarded)] { onRewardedShowFailed.raise(e, kRewardedInfo); });
        loadRewarded();
        return;
    }
    // Cleared before the ad opens, since closeFullScreen() decides on payment from both flags and
    // would otherwise see the last ad's result.
    rewardEarned_ = false;
    lateReward_ = false;
    openFullScreen(FullScreen::Rewarded, cfg_.rewarded);
    deliver([this] { onRewardedOpened.raise(kRewardedInfo); });
    impression(kRewardedInfo, cfg_.rewarded);
    tickRewarded(showId_, engine_.realTime() + cfg_.rewarded.rewardSeconds);
}

// The countdown shown on the ad, stepped to whole seconds; the reward when it ends.
void SandboxMediation::tickRewarded(int id, double end) {
    if (id != showId_ || fullScreen_ != FullScreen::Rewarded) return;
    const double left = end - engine_.realTime();
    if (left <= 1e-6) {
        rewardEarned_ = true;
        if (overlay_) {
            overlay_->setCountdown("Reward earned!");
            overlay_->showCloseButton(true);
        }
        lateReward_ = faults_.lateReward();
        // Nothing is paid yet: closeFullScreen() sees rewardEarned_ and schedules the payment.
        if (cfg_.rewarded.rewardAfterClose || lateReward_) return;  // paid from the close
        if (cfg_.rewarded.rewardCallbackDelay > 0)
            after(cfg_.rewarded.rewardCallbackDelay, [this, id] {
                // Compared with droppedShow_, not showId_: closing the ad also raises showId_, and
                // a reward earned before the close must still be paid.
                if (id != droppedShow_) payReward();  // a dropped network sends nothing more
            });
        else payReward();
        return;
    }
    // With 2.4 s left this shows 3 and waits 0.4 s, then shows 2 and waits a full second. The
    // small subtraction keeps a timer that fires a hair early from showing the same number twice.
    const double whole = std::ceil(left - 1e-6);
    if (overlay_) overlay_->setCountdown(fmt::format("Reward in {}", int(whole)));
    // To the next whole second, or to the end.
    after(std::max(left - (whole - 1), 1e-3), [this, id, end] { tickRewarded(id, end); });
}

void SandboxMediation::payReward() {
    // One real callback plus the duplicates: 1 configured and 2 from the faults make 4. Each is
    // delivered on its own, so delays can spread them.
    const int callbacks = 1 + cfg_.rewarded.duplicateRewardCallbacks + faults_.extraRewardCallbacks();
    for (int i = 0; i < callbacks; ++i) deliver([this] { onRewarded.raise(RewardPlacement{}, kRewardedInfo); });
}

// ------------------------------------------------------------------ full screen

void SandboxMediation::openFullScreen(FullScreen kind, const Format& f) {
    fullScreen_ = kind;
    int id = ++showId_;
    if (pauseOnFullScreen_) pause_ = engine::ClockHolds::of(engine_).hold("mediation full-screen ad");
    const bool rewarded = kind == FullScreen::Rewarded;
    Log::infof("[mediation sandbox] {} open ({})", rewarded ? "rewarded" : "interstitial",
               autoClose_ ? fmt::format("closes itself after {} s", rewarded ? std::max(f.showSeconds, f.rewardSeconds) : f.showSeconds)
                          : std::string("the player closes it"));
    if (SandboxAdOverlay* o = overlay()) {
        o->openFullScreen(rewarded ? "Sandbox rewarded video" : "Sandbox interstitial", [this] { closeFullScreen(); });
        if (f.closeButtonSeconds <= 0) o->showCloseButton(true);
    }
    if (f.closeButtonSeconds > 0)
        after(f.closeButtonSeconds, [this, id] {
            if (id == showId_ && overlay_) overlay_->showCloseButton(true);
        });
    // A rewarded ad is given at least the length of its countdown: showSeconds 5 and rewardSeconds
    // 8 give 8.
    const double length = rewarded ? std::max(f.showSeconds, f.rewardSeconds) : f.showSeconds;
    if (autoClose_)
        after(length, [this, id] {
            if (id == showId_) closeFullScreen();
        });
    strikeDuringAd(id, length);
}

void SandboxMediation::strikeDuringAd(int id, double length) {
    // The player leaves during the ad or just after it, while its last
    // callbacks are still on their way.
    if (faults_.pause())
        after(faults_.within(length + 1), [this] {
            // Tied to no show id, because this pause may also strike up to a second after the ad's
            // full length: for a 5 s ad the moment falls anywhere in 0..6 s.
            if (paused_) return;  // away already
            Log::info("[mediation sandbox] fault: the application goes to the background");
            engine_.SendApplicationPause(true);
            after(faults_.pauseLength(), [this] { engine_.SendApplicationPause(false); });
        });
    if (faults_.drop())
        after(faults_.within(length), [this, id] {
            if (id == showId_) dropFullScreen();
        });
}

// The network is gone mid-ad: the ad disappears and neither its close nor a
// reward still to come is reported. Its pause goes with its view; the ad
// controller, which never hears the close, keeps the game standing until it
// takes the ad as lost.
void SandboxMediation::dropFullScreen() {
    pause_.release();
    const bool rewarded = fullScreen_ == FullScreen::Rewarded;
    Log::infof("[mediation sandbox] fault: the network drops the open {}", rewarded ? "rewarded ad" : "interstitial");
    // Taken before showId_ rises, so a reward waiting on its delay in tickRewarded() recognises
    // its show and stays unpaid.
    droppedShow_ = showId_;
    fullScreen_ = FullScreen::None;
    ++showId_;
    if (overlay_) overlay_->closeFullScreen();
    if (rewarded) loadRewarded();
}

void SandboxMediation::closeFullScreen() {
    FullScreen was = fullScreen_;
    // The close button and the auto-close timer both lead here; the second to arrive finds no ad
    // and raises nothing.
    if (was == FullScreen::None) return;
    fullScreen_ = FullScreen::None;
    ++showId_;  // stale timers of this show do nothing now
    pause_.release();
    if (overlay_) overlay_->closeFullScreen();
    if (was == FullScreen::Interstitial) {
        Log::info("[mediation sandbox] interstitial closed");
        deliver([this] { onInterstitialClosed.raise(kInterstitialInfo); });
        return;
    }
    Log::infof("[mediation sandbox] rewarded closed ({})", rewardEarned_ ? "watched to the end" : "given up");
    deliver([this] { onRewardedClosed.raise(kRewardedInfo); });
    // An ad given up early pays nothing. Delays add up: with rewardAfterClose, a
    // rewardCallbackDelay of 0.5 s and 0.2 s of lateness pay 0.7 s after the close; a late reward
    // alone waits 0.2 s.
    if (rewardEarned_ && (cfg_.rewarded.rewardAfterClose || lateReward_)) {
        const double delay = (cfg_.rewarded.rewardAfterClose ? cfg_.rewarded.rewardCallbackDelay : 0) +
                             (lateReward_ ? faults_.lateRewardDelay() : 0);
        after(delay, [this] { payReward(); });
    }
    loadRewarded();
}

void SandboxMediation::impression(const AdInfo& info, const Format& f) {
    // eCPM is revenue per thousand impressions, so 12.0 reports 0.012 dollars. The value is fixed
    // here, before any delivery delay.
    ImpressionData d{info.adUnit, info.adNetwork, info.instanceName, f.ecpm / 1000.0};
    deliver([this, d] { onImpressionDataReady.raise(d); });
}
