#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/SandboxMediation.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

// Records the sandbox's events in order.
struct Recorder {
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
        s.onImpressionDataReady.add(this, [this](const ImpressionData& d) {
            events.push_back("impression " + d.adUnit);
            revenue += d.revenue.value_or(0);
        });
    }
    std::vector<std::string> take() {
        auto e = std::move(events);
        events.clear();
        return e;
    }
    std::vector<std::string> events;
    double revenue = 0;
};

class SandboxMediationTest : public EngineFixture {
protected:
    using V = std::vector<std::string>;
    SandboxMediation& sandbox(SandboxMediation::Config c) {
        return static_cast<SandboxMediation&>(
            engine->service<MediationHost>().install(std::make_unique<SandboxMediation>(*engine, c)));
    }
    static SandboxMediation::Config quick() {
        SandboxMediation::Config c;
        c.initSeconds = 0.5;
        c.loadSeconds = 1;
        c.showSeconds = 5;
        c.rewardSeconds = 3;
        c.revenue = 0.002;
        return c;
    }
    // A sandbox that has finished its start-up and holds a rewarded ad.
    SandboxMediation& ready(SandboxMediation::Config c = quick()) {
        auto& s = sandbox(c);
        s.init("1c0f9e3a7");
        seconds(c.initSeconds + c.loadSeconds + 0.1);
        return s;
    }
};

TEST_F(SandboxMediationTest, TheHostBuildsTheSandboxFromTheSettings) {
    engine::EngineConfig c;
    c.settings["mediation"] = {{"sandbox", {{"fill", 0.25}, {"screenWidth", 400}}}};
    engine::Engine e(c);
    auto* s = dynamic_cast<SandboxMediation*>(&MediationSdk::current());
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->config().fill, 0.25);
    EXPECT_EQ(s->deviceScreenWidth(), 400);
}

TEST_F(SandboxMediationTest, BadSettingsKeepTheirDefaultsAndSaySo) {
    std::vector<std::string> errors;
    engine::Log::onMessage().add(this, [&](const std::string& m, engine::LogKind k) {
        if (k == engine::LogKind::Error) errors.push_back(m);
    });
    auto c = SandboxMediation::readConfig({{"fill", 1.5}, {"loadSeconds", "slow"}, {"screenWidth", 360.5}, {"showSeconds", 2}});
    engine::Log::onMessage().removeAll(this);
    EXPECT_DOUBLE_EQ(c.fill, 1.0);
    EXPECT_DOUBLE_EQ(c.loadSeconds, 1.0);
    EXPECT_EQ(c.screenWidth, 360);
    EXPECT_DOUBLE_EQ(c.showSeconds, 2.0);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("settings mediation.sandbox.loadSeconds"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("settings mediation.sandbox.fill"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("settings mediation.sandbox.screenWidth"), std::string::npos) << errors[2];
}

TEST_F(SandboxMediationTest, InitialisesAfterItsLatencyThenKeepsARewardedAdLoaded) {
    auto& s = sandbox(quick());
    Recorder r(s);
    s.init("1c0f9e3a7");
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
    seconds(5);
    EXPECT_TRUE(r.events.empty());
    EXPECT_FALSE(s.initialized());
}

TEST_F(SandboxMediationTest, InterstitialLoadsShowsPaysAndClosesByItself) {
    auto& s = ready();
    Recorder r(s);
    s.setPauseGameOnFullScreenAds(true);
    s.loadInterstitial();
    seconds(1.05);
    EXPECT_EQ(r.take(), V{"interstitial ready"});
    ASSERT_TRUE(s.isInterstitialReady());
    s.showInterstitial();
    EXPECT_EQ(r.take(), (V{"interstitial opened", "interstitial shown", "impression interstitial"}));
    EXPECT_DOUBLE_EQ(r.revenue, 0.002);
    EXPECT_FALSE(s.isInterstitialReady());
    EXPECT_FLOAT_EQ(engine->timeScale(), 0.f) << "the game pauses while the ad is open";
    seconds(4.9);
    EXPECT_TRUE(r.events.empty());
    seconds(0.2);
    EXPECT_EQ(r.take(), V{"interstitial closed"});
    EXPECT_FLOAT_EQ(engine->timeScale(), 1.f);
}

TEST_F(SandboxMediationTest, ShowingWithNothingReadyFails) {
    auto& s = ready();
    Recorder r(s);
    s.showInterstitial();
    EXPECT_EQ(r.take(), V{"interstitial show failed 520"});
}

TEST_F(SandboxMediationTest, NoFillFailsEveryLoad) {
    auto c = quick();
    c.fill = 0;
    auto& s = sandbox(c);
    s.init("1c0f9e3a7");
    seconds(0.6);
    Recorder r(s);
    s.loadInterstitial();
    s.loadBanner(BannerSize::standard(), BannerPosition::Bottom);
    seconds(1.1);
    EXPECT_EQ(r.take(), (V{"interstitial failed 509", "banner failed 509"}));
    EXPECT_FALSE(s.isRewardedVideoAvailable());
}

TEST_F(SandboxMediationTest, RewardedPaysAfterItsCountdownUnlessClosedEarly) {
    auto& s = ready();
    Recorder r(s);
    s.showRewardedVideo();
    EXPECT_EQ(r.take(), (V{"rewarded opened", "impression rewarded_video"}));
    seconds(3.05);
    EXPECT_EQ(r.take(), V{"rewarded paid"});
    seconds(2.0);
    EXPECT_EQ(r.take(), V{"rewarded closed"});
    seconds(1.05);
    EXPECT_EQ(r.take(), V{"rewarded available"}) << "the SDK reloads by itself";

    s.showRewardedVideo();
    seconds(1);
    s.closeFullScreen();  // the player gives up before the countdown
    seconds(10);
    auto e = r.take();
    EXPECT_EQ(std::count(e.begin(), e.end(), "rewarded paid"), 0);
    EXPECT_EQ(std::count(e.begin(), e.end(), "rewarded closed"), 1);
}

TEST_F(SandboxMediationTest, ADestroyedBannerLoadReportsNothing) {
    auto& s = ready();
    Recorder r(s);
    s.loadBanner(BannerSize::standard(), BannerPosition::Top);
    s.destroyBanner();
    seconds(2);
    EXPECT_TRUE(r.events.empty());
    s.loadBanner(BannerSize::standard(), BannerPosition::Top);
    seconds(1.1);
    EXPECT_EQ(r.take(), V{"banner loaded"});
    s.displayBanner();
    EXPECT_TRUE(s.bannerVisible());
    EXPECT_EQ(r.take(), V{"impression banner"});
}

TEST_F(SandboxMediationTest, ReplacingTheSandboxCancelsItsPendingCallbacks) {
    auto& s = sandbox(quick());
    int inits = 0;
    s.onInitializationCompleted.add(this, [&] { ++inits; });
    s.init("1c0f9e3a7");
    sandbox(quick());  // the first one is gone; its timer must not touch it
    seconds(2);
    EXPECT_EQ(inits, 0);
}

}  // namespace
