// The ad controller below raises its hand-offs; the analytics manager above
// turns them into events and revenue reports.
#include <gtest/gtest.h>

#include "ads/AdController.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "telemetry/MivraAnalysisManager.h"
#include "tests/telemetry/TelemetryFixture.h"

using namespace telemetry_test;

namespace {

// Runs the ad controller, the scripted mediation SDK and the analytics manager together in one
// engine. Tests raise SDK callbacks or call ShowAd, then read what arrived in the recorded
// analytics events and attribution revenues.
class AdHandOffTest : public TelemetryFixture {
protected:
    void SetUp() override {
        // The base goes first because it creates the engine that the lines below use.
        TelemetryFixture::SetUp();
        // Installing comes before the cast below, which is unchecked and so relies on the current
        // SDK being a ScriptedMediation.
        engine->service<MediationHost>().install<ScriptedMediation>();
        sdk = static_cast<ScriptedMediation*>(&MediationSdk::current());
        engine::SceneObject* o = make("AdsManager");
        ads = o->AddComponent<AdController>();
        m = o->AddComponent<MivraAnalysisManager>();
        // The fetched cooldown reaches the controller through the typed settings.
        remote->serverValues = {{"Interstitial_Cooldown", RemoteValue("45")}};
        frames(1);
        // The server values are in place before this fetch, and the two frames after it let the
        // fetched cooldown arrive before a test body runs.
        m->FetchFireBase();
        frames(2);
    }
    ScriptedMediation* sdk = nullptr;
    AdController* ads = nullptr;
    MivraAnalysisManager* m = nullptr;
};

TEST_F(AdHandOffTest, ImpressionsReachAnalyticsAndAttributionWithExactValues) {
    sdk->onImpressionDataReady.raise(ImpressionData{"rewarded_video", "sandbox", "Bidding", 0.012});
    ASSERT_EQ(analytics->events.size(), 1u);
    const auto& e = analytics->events[0];
    EXPECT_EQ(e.name, "ad_impression");
    ASSERT_EQ(e.params.size(), 6u);
    const std::vector<std::pair<std::string, std::string>> text = {
        {"ad_platform", "ironSource"}, {"ad_source", "sandbox"}, {"ad_unit_name", "rewarded_video"},
        {"ad_format", "Bidding"}, {"currency", "USD"}};
    // Covers parameters 0 to 4, the text ones, in order; parameter 5 is the number checked
    // afterwards.
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(e.params[i].name, text[i].first);
        EXPECT_EQ(e.params[i].text(), text[i].second);
    }
    EXPECT_EQ(e.params[5].name, "value");
    EXPECT_DOUBLE_EQ(e.params[5].number(), 0.012);
    ASSERT_EQ(attribution->revenues.size(), 1u);
    const AdRevenue& r = attribution->revenues[0];
    EXPECT_EQ(r.monetizationNetwork, "sandbox");
    EXPECT_EQ(r.mediationNetwork, MediationNetwork::IronSource);
    EXPECT_DOUBLE_EQ(r.revenue, 0.012);
    EXPECT_EQ(r.currency, "USD");
    EXPECT_EQ(r.additional, (std::map<std::string, std::string>{{"ad_unit_name", "rewarded_video"}, {"ad_format", "Bidding"}}));
}

TEST_F(AdHandOffTest, ShownAdsSendTheirEventsAndTheCooldownIsTheFetchedOne) {
    ads->StartAdController();
    sdk->onInitializationCompleted.raise();
    sdk->onBannerLoaded.raise(AdInfo{});
    ads->isAdaptiveBanner = true;
    sdk->onBannerLoaded.raise(AdInfo{});
    sdk->interstitialReady = true;
    ads->ShowAd(AdController::AdType::INTERSTITIAL);
    // The first request falls inside the cooldown, so it is refused and logged. The single
    // ad_interstitial in the final list shows that it sent no event.
    EXPECT_TRUE(log.has("Interstitial on Cooldown Delay = 45"));
    // Just past the fetched 45 seconds: 45.1 s at 60 frames a second is about 2706 frames.
    seconds(45.1);
    ads->ShowAd(AdController::AdType::INTERSTITIAL);
    sdk->rewardedAvailable = true;
    ads->ShowAd(AdController::AdType::REWARDED);
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"ad_banner", "ad_adaptive_banner", "ad_interstitial", "ad_rewarded"}));
}

TEST_F(AdHandOffTest, ADisabledManagerHearsNothing) {
    // SetUp ran with the manager enabled, so this checks that disabling it later stops events and
    // revenue reports alike.
    m->setEnabled(false);
    sdk->onImpressionDataReady.raise(ImpressionData{"banner", "sandbox", "Bidding", 0.0006});
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_TRUE(attribution->revenues.empty());
}

}  // namespace
