/*
 * Drives the sandbox mediation SDK on a clock that the tests advance, and checks which events it
 * raises and in what order. A test installs a sandbox in the engine's MediationHost, calls init,
 * lets time pass, then loads or shows ads. Recorder turns the callbacks into strings, and take()
 * hands them over and empties the list, so a check sees just what came since the last take.
 * Callbacks travel through the main-thread queue, so a frame has to run between a call and its
 * events. A Recorder attached after ready() misses the start-up events, which keeps the expected
 * lists short.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include "engine/platform/DeviceInfo.h"
#include "engine/ui/Button.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/SandboxAdOverlay.h"
#include "sdk/mediation/SandboxMediation.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentReload.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

// Records the sandbox's events in order.
struct Recorder {
    // The handlers capture this, so a recorder has to stay where it was built for as long as its
    // sandbox can still raise events.
    explicit Recorder(MediationSdk& s) {
        s.onInitializationCompleted.add(this, [this] { events.push_back("init"); });
        s.onBannerLoaded.add(this, [this](const AdInfo&) { events.push_back("banner loaded"); });
        s.onBannerLoadFailed.add(this, [this](const MediationError& e) { events.push_back("banner failed " + std::to_string(e.code)); });
        s.onInterstitialReady.add(this, [this](const AdInfo&) { events.push_back("interstitial ready"); });
        s.onInterstitialLoadFailed.add(this, [this](const MediationError& e) {
            events.push_back("interstitial failed " + std::to_string(e.code));
        });
        s.onInterstitialOpened.add(this, [this](const AdInfo&) { events.push_back("interstitial opened"); });
        s.onInterstitialShowSucceeded.add(this, [this](const AdInfo&) { events.push_back("interstitial shown"); });
        s.onInterstitialShowFailed.add(this, [this](const MediationError& e, const AdInfo&) {
            events.push_back("interstitial show failed " + std::to_string(e.code));
        });
        s.onInterstitialClosed.add(this, [this](const AdInfo&) { events.push_back("interstitial closed"); });
        s.onRewardedAvailable.add(this, [this](const AdInfo&) { events.push_back("rewarded available"); });
        s.onRewardedOpened.add(this, [this](const AdInfo&) { events.push_back("rewarded opened"); });
        s.onRewarded.add(this, [this](const RewardPlacement&, const AdInfo&) { events.push_back("rewarded paid"); });
        s.onRewardedClosed.add(this, [this](const AdInfo&) { events.push_back("rewarded closed"); });
        s.onRewardedShowFailed.add(this, [this](const MediationError& e, const AdInfo&) {
            events.push_back("rewarded show failed " + std::to_string(e.code));
        });
        // The ad unit goes into the string so that one check can tell banner, interstitial and
        // rewarded impressions apart. An impression without a revenue figure adds 0 to the sum.
        s.onImpressionDataReady.add(this, [this](const ImpressionData& d) {
            events.push_back("impression " + d.adUnit);
            revenue += d.revenue.value_or(0);
        });
    }
    std::vector<std::string> take() {
        auto e = std::move(events);
        // A moved-from vector is valid but its content is unspecified, so it is cleared before the
        // next event is appended.
        events.clear();
        return e;
    }
    std::vector<std::string> events;
    // Running sum in USD over the recorder's whole life; take() does not reset it.
    double revenue = 0;
};

class SandboxMediationTest : public EngineFixture {
protected:
    using V = std::vector<std::string>;
    // Installing a sandbox replaces the SDK installed before it, so references to an earlier one
    // must not be used afterwards. The downcast holds because the object handed in is a
    // SandboxMediation made on the spot.
    SandboxMediation& sandbox(SandboxMediation::Config c) {
        return static_cast<SandboxMediation&>(
            engine->service<MediationHost>().install(std::make_unique<SandboxMediation>(*engine, c)));
    }
    // Round times that let a test work out when each event is due: init at 0.5 s, a load 1 s after
    // it starts, a reward 3 s into the ad and the close at 5 s. Fields not set here keep their
    // defaults, such as the rewarded eCPM that one test relies on.
    static SandboxMediation::Config quick() {
        SandboxMediation::Config c;
        c.initSeconds = 0.5;
        for (auto* f : {&c.banner, &c.interstitial, &c.rewarded}) f->loadSeconds = 1;
        c.interstitial.showSeconds = 5;
        c.interstitial.ecpm = 2;  // 0.002 USD an impression
        c.rewarded.showSeconds = 5;
        c.rewarded.rewardSeconds = 3;
        return c;
    }
    // A sandbox that has finished its start-up and holds a rewarded ad.
    SandboxMediation& ready(SandboxMediation::Config c = quick()) {
        auto& s = sandbox(c);
        s.init("1c0f9e3a7");
        // The rewarded load starts by itself once init completes, so the two latencies add up: 0.5
        // + 1 + 0.1 = 1.6 s with quick(). The last 0.1 s is a margin for frame steps. With no fill
        // or injected load failures this returns a sandbox without an ad.
        seconds(c.initSeconds + c.rewarded.loadSeconds + 0.1);
        return s;
    }
};

TEST_F(SandboxMediationTest, TheHostBuildsTheSandboxFromTheSettings) {
    engine::EngineConfig c;
    c.settings["mediation"] = {{"sandbox", {{"interstitial", {{"fill", 0.25}}}, {"screenWidth", 400}}}};
    engine::Engine e(c);
    // current() has to answer for the engine just built, not for the fixture's. The dynamic_cast
    // gives null if the host built some other SDK, so the ASSERT below also checks the type.
    auto* s = dynamic_cast<SandboxMediation*>(&MediationSdk::current());
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->config().interstitial.fill, 0.25);
    // The settings name only the interstitial, and a format left out keeps its full default fill.
    EXPECT_DOUBLE_EQ(s->config().banner.fill, 1.0);
    EXPECT_EQ(s->deviceScreenWidth(), 400);
    EXPECT_TRUE(s->autoClosing()) << "a headless engine closes its ads itself";
}

TEST_F(SandboxMediationTest, TheShippedSettingsReadWithoutErrors) {
    std::vector<std::string> errors;
    // The handler captures a local vector by reference and the log outlives the test, so
    // removeAll(this) has to run before the vector goes out of scope.
    engine::Log::onMessage().add(this, [&](const std::string& m, engine::LogKind k) {
        if (k == engine::LogKind::Error) errors.push_back(m);
    });
    std::ifstream in(std::string(KB_CONTENT_DIR) + "/settings/mediation.json");
    // A missing or malformed file throws in parse and a missing section throws in at(), so the
    // test cannot pass on defaults alone.
    auto c = SandboxMediation::readConfig(nlohmann::json::parse(in).at("sandbox"));
    engine::Log::onMessage().removeAll(this);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(c.faults.enabled) << "the shipped network behaves";
    EXPECT_GT(c.faults.dropRate, 0) << "with faults to try when switched on";
    EXPECT_GT(c.rewarded.ecpm, c.interstitial.ecpm);
    EXPECT_GT(c.interstitial.ecpm, c.banner.ecpm);
}

TEST_F(SandboxMediationTest, BadSettingsKeepTheirDefaultsAndSaySo) {
    std::vector<std::string> errors;
    engine::Log::onMessage().add(this, [&](const std::string& m, engine::LogKind k) {
        if (k == engine::LogKind::Error) errors.push_back(m);
    });
    // Each bad value breaks a different rule: a fraction for a whole number, a fill above 1, text
    // for a number, a number for a flag, and text for autoClose. The valid showSeconds and
    // duplicateRewardCallbacks sit beside them to show that one bad entry does not discard its
    // neighbours.
    auto c = SandboxMediation::readConfig({{"screenWidth", 360.5},
                                           {"banner", {{"fill", 1.5}, {"loadSeconds", "slow"}}},
                                           {"interstitial", {{"showSeconds", 2}}},
                                           {"rewarded", {{"rewardAfterClose", 1}, {"duplicateRewardCallbacks", 2}}},
                                           {"autoClose", "yes"}});
    engine::Log::onMessage().removeAll(this);
    EXPECT_DOUBLE_EQ(c.banner.fill, 1.0);
    EXPECT_DOUBLE_EQ(c.banner.loadSeconds, 1.0);
    // 360 is the default, not 360.5 cut short; the error expected for screenWidth below tells the
    // two apart.
    EXPECT_EQ(c.screenWidth, 360);
    EXPECT_DOUBLE_EQ(c.interstitial.showSeconds, 2.0);
    EXPECT_FALSE(c.rewarded.rewardAfterClose);
    EXPECT_EQ(c.rewarded.duplicateRewardCallbacks, 2);
    // -1 is the default, distinct from the 0 that leaves closing to the player.
    EXPECT_EQ(c.autoClose, -1);
    // The search ignores the order of the errors. Together with the equal count it shows one error
    // for each bad value and none for the valid ones.
    const V where = {"mediation.sandbox.screenWidth", "mediation.sandbox.autoClose", "mediation.sandbox.banner.fill",
                     "mediation.sandbox.banner.loadSeconds", "mediation.sandbox.rewarded.rewardAfterClose"};
    ASSERT_EQ(errors.size(), where.size());
    for (const auto& w : where)
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(w) != std::string::npos; }))
            << w;
}

TEST_F(SandboxMediationTest, InitialisesAfterItsLatencyThenKeepsARewardedAdLoaded) {
    auto& s = sandbox(quick());
    Recorder r(s);
    s.init("1c0f9e3a7");
    // Init is due at 0.5 s, so 0.4 s is still silent and 0.6 s is past it. The rewarded load
    // begins only then and needs 1 s more, so it is missing at 0.6 s and there at 1.6 s.
    seconds(0.4);
    EXPECT_TRUE(r.events.empty());
    seconds(0.2);
    EXPECT_EQ(r.take(), V{"init"});
    EXPECT_FALSE(s.isRewardedVideoAvailable());
    seconds(1.0);
    EXPECT_EQ(r.take(), V{"rewarded available"});
    EXPECT_TRUE(s.isRewardedVideoAvailable());
}

TEST_F(SandboxMediationTest, AMalformedAppKeyNeverInitialises) {
    auto& s = sandbox(quick());
    Recorder r(s);
    s.init("NOT-A-KEY");
    // Ten times the 0.5 s latency, so the silence is a refusal and not a late start.
    seconds(5);
    EXPECT_TRUE(r.events.empty());
    EXPECT_FALSE(s.initialized());
}

TEST_F(SandboxMediationTest, EventsArriveThroughTheMainThreadQueueNotInsideTheCall) {
    auto& s = ready();
    Recorder r(s);
    s.showRewardedVideo();
    EXPECT_TRUE(r.events.empty()) << "nothing is raised inside the SDK call";
    // The queue must hold something, or the empty list above could also mean that the show did
    // nothing.
    EXPECT_GT(engine::MainThread::pending(), 0u);
    frames(1);
    EXPECT_EQ(r.take(), (V{"rewarded opened", "impression rewarded_video"}));
}

TEST_F(SandboxMediationTest, InterstitialLoadsShowsPaysAndClosesByItself) {
    auto& s = ready();
    Recorder r(s);
    s.setPauseGameOnFullScreenAds(true);
    s.loadInterstitial();
    // The 1 s load plus a margin for frame steps.
    seconds(1.05);
    EXPECT_EQ(r.take(), V{"interstitial ready"});
    ASSERT_TRUE(s.isInterstitialReady());
    s.showInterstitial();
    frames(1);
    // All three come in the one frame after the show, and their order is part of the contract:
    // opened, shown, then the impression.
    EXPECT_EQ(r.take(), (V{"interstitial opened", "interstitial shown", "impression interstitial"}));
    // eCPM is the revenue for a thousand impressions, so 2 / 1000 = 0.002.
    EXPECT_DOUBLE_EQ(r.revenue, 0.002) << "eCPM 2 USD: 0.002 an impression";
    // Showing uses the ad up; another interstitial needs its own loadInterstitial call.
    EXPECT_FALSE(s.isInterstitialReady());
    EXPECT_FLOAT_EQ(engine->timeScale(), 0.f) << "the game pauses while the ad is open";
    // The time scale is 0 here, yet the ad must still reach its end, so its 5 s cannot run on
    // scaled game time. 4.8 s falls just short of the close and the next 0.3 s passes it.
    seconds(4.8);
    EXPECT_TRUE(r.events.empty());
    seconds(0.3);
    EXPECT_EQ(r.take(), V{"interstitial closed"});
    EXPECT_FLOAT_EQ(engine->timeScale(), 1.f);
}

TEST_F(SandboxMediationTest, ShowingWithNothingReadyOrAConfiguredFailureFails) {
    auto c = quick();
    // A rate of 1 makes every show fail, so the outcome does not depend on a random draw.
    c.interstitial.showFailureRate = 1;
    c.interstitial.showFailureCode = 1037;
    auto& s = ready(c);
    Recorder r(s);
    // Nothing is loaded, and the code is 520 although a show failure of 1037 is configured: the
    // missing ad is found before the configured failure applies.
    s.showInterstitial();
    frames(1);
    EXPECT_EQ(r.take(), V{"interstitial show failed 520"});
    s.loadInterstitial();
    seconds(1.1);
    // Drops the "interstitial ready" event so that the next check sees only the show.
    r.take();
    s.showInterstitial();
    frames(1);
    EXPECT_EQ(r.take(), V{"interstitial show failed 1037"});
    EXPECT_FALSE(s.fullScreenOpen());
}

TEST_F(SandboxMediationTest, ASavedSettingsFileRetunesTheRunningSandbox) {
    testing_support::TempDir content;
    std::filesystem::create_directories(content.path / "settings");
    // Writes the file and returns the same document, so the engine starts with the settings that
    // are on disk. The stream is a temporary that closes at the end of its statement, so the file
    // is complete before a reload reads it.
    auto saveFill = [&](double fill) {
        nlohmann::json doc = {{"sandbox", {{"interstitial", {{"fill", fill}, {"loadSeconds", 1}}}, {"initSeconds", 0.5}}}};
        std::ofstream(content.path / "settings" / "mediation.json") << doc.dump();
        return doc;
    };
    engine::EngineConfig c;
    c.contentDir = content.str();
    c.settings["mediation"] = saveFill(1);
    engine::Engine e(c);
    auto* s = dynamic_cast<SandboxMediation*>(&e.service<MediationHost>().sdk());
    ASSERT_NE(s, nullptr);
    s->init("1c0f9e3a7");
    // This engine is not the fixture's, so it is stepped with its own RunFor. 0.6 s passes the 0.5
    // s init.
    e.RunFor(0.6);
    Recorder r(*s);
    saveFill(0);
    // The changed file is named relative to the content folder.
    engine::ContentReload::of(e).apply({"settings/mediation.json"});
    EXPECT_DOUBLE_EQ(s->config().interstitial.fill, 0);
    s->loadInterstitial();
    e.RunFor(1.1);
    // The list may also hold the outcome of the sandbox's own rewarded load, so the checks search
    // it instead of comparing it whole.
    V events = r.take();
    EXPECT_NE(std::find(events.begin(), events.end(), "interstitial failed 509"), events.end())
        << "the next load no longer fills";
    EXPECT_EQ(std::find(events.begin(), events.end(), "interstitial ready"), events.end());
    // The settings change inside the existing object. A new sandbox would have lost the init and
    // the recorder's handlers.
    EXPECT_EQ(&e.service<MediationHost>().sdk(), s) << "the same sandbox, initialised once";
}

TEST_F(SandboxMediationTest, NoFillFailsEveryLoadWithItsCode) {
    auto c = quick();
    c.interstitial.fill = 0;
    c.banner.fill = 0;
    // Only the banner gets a code of its own; the interstitial answers with its default, 509.
    c.banner.loadFailureCode = 606;
    c.rewarded.fill = 0;
    auto& s = sandbox(c);
    s.init("1c0f9e3a7");
    seconds(0.6);
    Recorder r(s);
    s.loadInterstitial();
    s.loadBanner(BannerSize::standard(), BannerPosition::Bottom);
    seconds(1.1);
    // Both loads take 1 s, so their failures arrive in the order of the calls.
    EXPECT_EQ(r.take(), (V{"interstitial failed 509", "banner failed 606"}));
    // The rewarded load began at 0.5 s and ended near 1.5 s, so by now it has been tried and has
    // failed.
    EXPECT_FALSE(s.isRewardedVideoAvailable());
}

TEST_F(SandboxMediationTest, RewardedPaysAfterItsCountdownUnlessClosedEarly) {
    auto& s = ready();
    Recorder r(s);
    s.showRewardedVideo();
    frames(1);
    EXPECT_EQ(r.take(), (V{"rewarded opened", "impression rewarded_video"}));
    // 12 / 1000 = 0.012, from the default eCPM that quick() leaves alone.
    EXPECT_DOUBLE_EQ(r.revenue, 0.012) << "the shipped rewarded eCPM of 12 USD";
    // Just past the 3 s countdown. The next 2 s bring the total to 5.05 s, past the close at 5 s,
    // and the reload that follows needs another 1 s.
    seconds(3.05);
    EXPECT_EQ(r.take(), V{"rewarded paid"});
    seconds(2.0);
    EXPECT_EQ(r.take(), V{"rewarded closed"});
    seconds(1.05);
    EXPECT_EQ(r.take(), V{"rewarded available"}) << "the SDK reloads by itself";

    s.showRewardedVideo();
    seconds(1);
    s.closeFullScreen();  // the player gives up before the countdown
    // Long enough for the cancelled reward at 3 s and the timed close at 5 s to show up if either
    // were still pending. The counts below therefore prove no reward and no second close. The list
    // also holds the reload's event, so it is counted, not compared.
    seconds(10);
    auto e = r.take();
    EXPECT_EQ(std::count(e.begin(), e.end(), "rewarded paid"), 0);
    EXPECT_EQ(std::count(e.begin(), e.end(), "rewarded closed"), 1);
}

TEST_F(SandboxMediationTest, RewardCallbacksCanBeDuplicatedDelayedOrComeAfterTheClose) {
    struct Case {
        // Counted from the moment the reward is earned: 3 s into the ad plus a delay of 3 s gives
        // 6 s, after the close at 5 s.
        double delay;
        // Extra callbacks on top of the first, so 2 gives three "rewarded paid" events.
        int duplicates;
        // Holds the reward back until the ad has closed, even where countdown plus delay, 3 + 0.2
        // = 3.2 s, would come before the close.
        bool afterClose;
        V expected;
    };
    const Case cases[] = {
        {0, 2, false, {"rewarded paid", "rewarded paid", "rewarded paid", "rewarded closed"}},
        {3, 0, false, {"rewarded closed", "rewarded paid"}},  // the callback trails a close at 5 s
        {0.2, 0, true, {"rewarded closed", "rewarded paid"}},
    };
    for (const Case& k : cases) {
        auto c = quick();
        c.rewarded.rewardCallbackDelay = k.delay;
        c.rewarded.duplicateRewardCallbacks = k.duplicates;
        c.rewarded.rewardAfterClose = k.afterClose;
        // Each round installs a new sandbox, which replaces the last one together with its timers.
        auto& s = ready(c);
        Recorder r(s);
        s.showRewardedVideo();
        // Covers the latest expected event, the delayed reward at 6 s.
        seconds(9);
        auto e = r.take();
        // The opening, the impression and the reload's "rewarded available" are left out, so only
        // the order of rewards and close is compared.
        std::erase_if(e, [](const std::string& x) { return x.rfind("rewarded paid") != 0 && x != "rewarded closed"; });
        EXPECT_EQ(e, k.expected) << "delay " << k.delay << " duplicates " << k.duplicates << " after close " << k.afterClose;
    }
}

TEST_F(SandboxMediationTest, TheAdsAreDrawnAboveTheGameAndTheCloseButtonComesLate) {
    auto c = quick();
    c.autoClose = 0;  // as in a window: the player closes
    c.interstitial.closeButtonSeconds = 2;
    auto& s = ready(c);
    s.loadBanner(BannerSize::standard(), BannerPosition::Bottom);
    seconds(1.1);
    s.displayBanner();
    // One overlay draws both the banner and the full-screen ads, so the same pointer is checked
    // through the whole test.
    SandboxAdOverlay* o = s.overlay();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->bannerShown());
    // dp become pixels by the ratio of the two widths: 50 * 1080 / 360 = 150. Only the edge that
    // holds the banner gets an inset.
    EXPECT_FLOAT_EQ(s.bannerInsetPixels(BannerPosition::Bottom), 50.f * 1080 / 360) << "50 dp on a 360 dp wide screen";
    EXPECT_FLOAT_EQ(s.bannerInsetPixels(BannerPosition::Top), 0.f);
    s.destroyBanner();
    EXPECT_FALSE(o->bannerShown());
    // The inset falls back to 0 within the destroy call, with no frame in between, so a layout can
    // take the space back at once.
    EXPECT_FLOAT_EQ(s.bannerInsetPixels(BannerPosition::Bottom), 0.f);

    s.loadInterstitial();
    seconds(1.1);
    s.showInterstitial();
    frames(1);
    EXPECT_TRUE(o->fullScreenShown());
    EXPECT_FALSE(o->closeButtonShown());
    // Passes the 2 s after which the close button appears.
    seconds(2.1);
    EXPECT_TRUE(o->closeButtonShown());
    // Far beyond the 5 s at which this ad would have closed by itself.
    seconds(30);
    EXPECT_TRUE(s.fullScreenOpen()) << "in a window the ad waits for the player";
    // Attached this late so that the list holds nothing but the close.
    Recorder r(s);
    engine::SceneObject* close = engine->FindObject(SandboxAdOverlay::kCloseButtonName);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(close->GetComponent<engine::Button>(), nullptr);
    // Pressing the real button in the scene checks its wiring to the sandbox, which a direct
    // closeFullScreen() call would skip.
    close->GetComponent<engine::Button>()->Press();
    frames(1);
    EXPECT_FALSE(s.fullScreenOpen());
    EXPECT_FALSE(o->fullScreenShown());
    EXPECT_EQ(r.take(), V{"interstitial closed"});
}

TEST_F(SandboxMediationTest, ADestroyedBannerLoadReportsNothing) {
    auto& s = ready();
    Recorder r(s);
    s.loadBanner(BannerSize::standard(), BannerPosition::Top);
    s.destroyBanner();
    // Twice the 1 s load time, so a load that was still running would have reported by now.
    seconds(2);
    EXPECT_TRUE(r.events.empty());
    s.loadBanner(BannerSize::standard(), BannerPosition::Top);
    seconds(1.1);
    EXPECT_EQ(r.take(), V{"banner loaded"});
    s.displayBanner();
    // The banner is visible as soon as displayBanner returns, but its impression event waits for
    // the next frame.
    EXPECT_TRUE(s.bannerVisible());
    frames(1);
    EXPECT_EQ(r.take(), V{"impression banner"});
}

TEST_F(SandboxMediationTest, ReplacingTheSandboxCancelsItsPendingCallbacks) {
    auto& s = sandbox(quick());
    int inits = 0;
    s.onInitializationCompleted.add(this, [&] { ++inits; });
    s.init("1c0f9e3a7");
    // From here on s refers to a destroyed object and must not be touched. The counter is a local
    // of the test, so it can still be read.
    sandbox(quick());  // the first one is gone; its timer must not touch it
    // Longer than the 0.5 s init latency. The second sandbox was never initialised, so a count
    // above 0 could come only from the first one's timer.
    seconds(2);
    EXPECT_EQ(inits, 0);
}

// A sandbox whose network shows only the faults given.
SandboxMediation::Config faultsOnly(void (*set)(SandboxFaults::Config&)) {
    SandboxMediation::Config c;
    c.initSeconds = 0.5;
    for (auto* f : {&c.banner, &c.interstitial, &c.rewarded}) f->loadSeconds = 1;
    c.rewarded.showSeconds = 5;
    c.rewarded.rewardSeconds = 3;
    SandboxFaults::Config& f = c.faults;
    f.enabled = true;
    // Every listed rate is cleared before set runs, so the faults a test turns on are the only
    // ones that can occur. The zero latency keeps the load times exact.
    f.latencySeconds = f.loadFailureRate = f.showFailureRate = f.duplicateRewardRate = f.lateRewardRate = f.pauseRate =
        f.holdWhilePausedRate = f.dropRate = 0;
    set(f);
    return c;
}

TEST_F(SandboxMediationTest, FaultSettingsAreReadWithTheirNamesAndBadOnesSaySo) {
    std::vector<std::string> errors;
    engine::Log::onMessage().add(this, [&](const std::string& m, engine::LogKind k) {
        if (k == engine::LogKind::Error) errors.push_back(m);
    });
    // A dropRate of 2 lies outside the range of a rate and is refused on its own, while enabled
    // and latencySeconds from the same object still apply.
    auto c = SandboxMediation::readConfig({{"faults", {{"enabled", true}, {"dropRate", 2}, {"latencySeconds", 0.25}}}});
    // Text in place of the whole object gives one error, and the faults stay off.
    auto off = SandboxMediation::readConfig({{"faults", "many"}});
    engine::Log::onMessage().removeAll(this);
    EXPECT_TRUE(c.faults.enabled);
    EXPECT_DOUBLE_EQ(c.faults.latencySeconds, 0.25);
    // Compared with a fresh Config, so the test holds whatever the default rate is.
    EXPECT_DOUBLE_EQ(c.faults.dropRate, SandboxFaults::Config{}.dropRate);
    EXPECT_FALSE(off.faults.enabled);
    ASSERT_EQ(errors.size(), 2u);
    // The order is certain here because the two configs are read one after the other.
    EXPECT_NE(errors[0].find("mediation.sandbox.faults.dropRate"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("mediation.sandbox.faults"), std::string::npos) << errors[1];
}

TEST_F(SandboxMediationTest, WhileTheApplicationIsPausedCallbacksAreHeldUntilTheResumeOrDelivered) {
    for (double hold : {1.0, 0.0}) {
        SCOPED_TRACE(hold);
        auto c = faultsOnly([](SandboxFaults::Config&) {});
        // Set after the call because the lambda may not capture hold. 1 holds every callback
        // during a pause and 0 holds none.
        c.faults.holdWhilePausedRate = hold;
        auto& s = ready(c);
        Recorder r(s);
        s.onApplicationPause(true);
        s.showRewardedVideo();
        // The ad runs through to its close at 5 s although the application is paused. Stopping at
        // 5.5 s keeps the reload, due near 6 s, out of the list.
        seconds(5.5);
        const V watched = {"rewarded opened", "impression rewarded_video", "rewarded paid", "rewarded closed"};
        if (hold > 0) {
            EXPECT_TRUE(r.events.empty());
            // One for each entry of watched. This count falls to 0 once they are delivered, while
            // the tally keeps the total of 4.
            EXPECT_EQ(s.heldCallbacks(), 4u);
            s.onApplicationPause(false);
            frames(1);
            EXPECT_EQ(s.heldCallbacks(), 0u);
            EXPECT_EQ(s.faults().tally().heldCallbacks, 4);
        } else {
            // No frame runs between this resume and the comparison, so the events have to be in
            // the list without waiting for one.
            s.onApplicationPause(false);
        }
        EXPECT_EQ(r.take(), watched) << "in their order either way";
    }
}

TEST_F(SandboxMediationTest, ADroppedAdEndsWithoutItsCloseAndItsPauseGoesWithIt) {
    auto& s = ready(faultsOnly([](SandboxFaults::Config& f) { f.dropRate = 1; }));
    s.setPauseGameOnFullScreenAds(true);
    Recorder r(s);
    s.showRewardedVideo();
    // Past the 5 s at which the ad would have closed normally.
    seconds(6);
    auto e = r.take();
    EXPECT_EQ(std::count(e.begin(), e.end(), "rewarded closed"), 0);
    EXPECT_EQ(std::count(e.begin(), e.end(), "rewarded opened"), 1);
    // With no close event to tell the game, the sandbox itself has to clear its open state, the
    // overlay and the paused time scale.
    EXPECT_FALSE(s.fullScreenOpen());
    EXPECT_FALSE(s.overlay()->fullScreenShown());
    EXPECT_FLOAT_EQ(engine->timeScale(), 1.f) << "the controller, not the lost view, keeps the game standing";
    EXPECT_EQ(s.faults().tally().drops, 1);
    seconds(1.1);
    EXPECT_TRUE(s.isRewardedVideoAvailable()) << "the network comes back with a new ad";
}

TEST_F(SandboxMediationTest, InjectedFailuresDuplicatesAndLateRewardsShowInTheEventsAndTheTally) {
    auto& s = ready(faultsOnly([](SandboxFaults::Config& f) {
        // The reward is earned at 3 s but comes after the close at 5 s by lateRewardSeconds, so
        // the 6 s the test runs has to cover 5.4 s.
        f.duplicateRewardRate = 1;
        f.lateRewardRate = 1;
        f.lateRewardSeconds = 0.4;
    }));
    Recorder r(s);
    s.showRewardedVideo();
    seconds(6);
    auto e = r.take();
    std::erase_if(e, [](const std::string& x) { return x != "rewarded paid" && x != "rewarded closed"; });
    // The number of extra copies is not fixed, hence the lower bound, while the tally counts the
    // duplication once.
    ASSERT_GE(e.size(), 3u) << "one reward callback and at least one duplicate";
    EXPECT_EQ(e.front(), "rewarded closed") << "the reward comes after the close";
    EXPECT_EQ(s.faults().tally().lateRewards, 1);
    EXPECT_EQ(s.faults().tally().duplicateRewards, 1);

    // Replaces the first sandbox, so s must not be used below this point.
    auto& f = ready(faultsOnly([](SandboxFaults::Config& k) {
        k.loadFailureRate = 1;
        k.showFailureRate = 1;
    }));
    Recorder rf(f);
    f.loadInterstitial();
    seconds(1.1);
    // The fill is still at its default of 1; the failure comes from the injected rate alone.
    EXPECT_EQ(rf.take(), V{"interstitial failed 509"}) << "a full fill fails all the same";
    EXPECT_FALSE(f.isRewardedVideoAvailable());
    // At least the interstitial's load and the rewarded load that the sandbox starts by itself.
    // Repeated attempts may add more.
    EXPECT_GE(f.faults().tally().loadFailures, 2);
}

TEST_F(SandboxMediationTest, OfflineEveryLoadFailsAndTheNextOneBackOnlineFills) {
    auto& s = ready();
    Recorder r(s);
    // The switch is static and not tied to this sandbox, so the test turns it back itself. The
    // checks in between are EXPECTs, which do not leave the test early.
    engine::Network::setOffline(true);
    s.showRewardedVideo();  // a loaded ad still shows; its reload after the close fails
    seconds(10);
    // Drops the events of the rewarded ad, which was loaded before the network went away.
    r.take();
    s.loadBanner(BannerSize::standard(), BannerPosition::Bottom);
    s.loadInterstitial();
    seconds(1.1);
    // The interstitial answers 606 here and 509 when there is no fill, so a game can tell the two
    // cases apart.
    EXPECT_EQ(r.take(), (V{"banner failed 606", "interstitial failed 606"}));
    EXPECT_FALSE(s.isRewardedVideoAvailable()) << "the network's own reload fails too";
    engine::Network::setOffline(false);
    s.loadBanner(BannerSize::standard(), BannerPosition::Bottom);
    s.loadInterstitial();
    // The two requested loads need 1 s. The rewarded ad waits for the sandbox's own next attempt,
    // so it comes last and needs the longer wait.
    seconds(5);
    EXPECT_EQ(r.take(), (V{"banner loaded", "interstitial ready", "rewarded available"})) << "no restart needed";
}

TEST_F(SandboxMediationTest, TheBannerStaysUnderEveryFullScreenAd) {
    auto& s = ready();
    s.setPauseGameOnFullScreenAds(true);
    s.loadBanner(BannerSize::standard(), BannerPosition::Bottom);
    s.loadInterstitial();
    // ready() already holds a rewarded ad, so after this wait all three formats are loaded and the
    // loop needs no further loads.
    seconds(1.1);
    s.displayBanner();
    for (bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
        if (rewarded) s.showRewardedVideo();
        else s.showInterstitial();
        frames(1);
        ASSERT_TRUE(s.fullScreenOpen());
        EXPECT_TRUE(s.bannerVisible());
        // The banner is not hidden for the ad; it stays shown underneath.
        EXPECT_TRUE(s.overlay()->bannerShown());
        // Past the 5 s show time of both formats in quick().
        seconds(7);
        EXPECT_FALSE(s.fullScreenOpen());
        EXPECT_TRUE(s.overlay()->bannerShown()) << "back in view after the ad";
    }
}

}  // namespace
