/*
 * Drives one MivraAnalysisManager and checks what arrives at the analytics and attribution
 * services that TelemetryFixture exposes. Ad kinds become named events, a mediation impression
 * becomes an ad_impression event plus a revenue record, and app-open payments build up under the
 * PreferenceStore key tROASOPEN_AD until they reach one cent. The order inside an app-open report
 * matters and is pinned by making each service throw in turn: event first, then cache reset, then
 * attribution. The last test looks at the AnalyticsManager singleton instead, whose calls leave no
 * event.
 */
#include <gtest/gtest.h>

#include "telemetry/AnalyticsManager.h"
#include "telemetry/MivraAnalysisManager.h"
#include "tests/telemetry/TelemetryFixture.h"

using namespace telemetry_test;
using AdType = AdController::AdType;
using BannerAdTypes = AdController::BannerAdTypes;

namespace {

// Holds the manager under test; the services, the log and the engine come from the base fixture.
class AdAnalyticsTest : public TelemetryFixture {
protected:
    void SetUp() override {
        // Must run first: make() creates the object through the engine that the base SetUp builds.
        TelemetryFixture::SetUp();
        m = make("PluginObject")->AddComponent<MivraAnalysisManager>();
    }
    // Takes the amount in millionths of a dollar, so 4000 is 0.004 USD. Both structs are locals
    // passed by address and end with this call.
    void openAdPaid(long long micros) {
        PaidAdValue value{micros, "USD", PaidAdPrecision::Precise};
        PaidAdResponseInfo info{"GoogleMediationAdapter", "AdMob Network"};
        m->PaidAdAnalytics("OPEN_AD", &info, &value);
    }
    MivraAnalysisManager* m = nullptr;
};

// Pairs each ad kind with its event name. The expected list grows in call order, so the comparison
// at the end checks order and number as well as spelling.
TEST_F(AdAnalyticsTest, EachAdKindSendsItsEvent) {
    const std::pair<AdType, const char*> kinds[] = {
        {AdType::STATIC, "ad_static"},
        {AdType::INTERSTITIAL, "ad_interstitial"},
        {AdType::REWARDED, "ad_rewarded"},
        {AdType::REWARDED_INTERSTITIAL, "ad_rewarded_interstitial"},
        {AdType::NO_AD, "ad_no_reward"},
        {AdType::OPEN_AD, "ad_app_open"},
        {AdType::OPEN_AD_MAX, "ad_app_open_max"},
        {AdType::INTERSTITIAL_LIMITED, "ad_limited_interstitial"},
    };
    std::vector<std::string> want;
    for (auto& [kind, name] : kinds) {
        m->AdAnalysis(kind);
        want.push_back(name);
    }
    // The banner kinds go through a separate overload with its own enum, so their names are added
    // to the expected list by hand below.
    m->AdAnalysis(BannerAdTypes::BANNER);
    m->AdAnalysis(BannerAdTypes::ADAPTIVE);
    m->AdAnalysis(BannerAdTypes::NATIVE);
    m->AdAnalysis(BannerAdTypes::IDLE_NATIVE);  // no event
    m->AdAnalysis(static_cast<AdType>(42));     // no row, no event
    want.insert(want.end(), {"ad_banner", "ad_adaptive_banner", "ad_native"});
    EXPECT_EQ(analytics->names(), want);
    // The event name is the whole message for these kinds; they carry no parameters.
    for (auto& e : analytics->events) EXPECT_TRUE(e.params.empty());
}

// The switch has to stop all three routes: plain ad events, mediation impressions and app-open
// payments.
TEST_F(AdAnalyticsTest, NothingIsSentWhileAnalyticsIsOff) {
    m->sendAnalytics = false;
    m->AdAnalysis(AdType::INTERSTITIAL);
    m->AdAnalysis(BannerAdTypes::BANNER);
    m->PaidAdAnalytics(ImpressionData{"interstitial", "sandbox", "Bidding", 0.02});
    // 20000 micros is 0.02, already over the one-cent mark, so this single payment would be sent
    // if the switch were on. The absent key below shows that the cache is not written either.
    openAdPaid(20000);
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_TRUE(attribution->revenues.empty());
    EXPECT_FALSE(PreferenceStore::HasKey("tROASOPEN_AD"));
}

// A throwing analytics service must not reach the caller, since these calls are made from ad code.
// The failure becomes a log line that names the event.
TEST_F(AdAnalyticsTest, ServiceErrorsAreLoggedNotThrown) {
    analytics->throwOnLog = "analytics backend down";
    EXPECT_NO_THROW(m->AdAnalysis(AdType::REWARDED));
    EXPECT_NO_THROW(m->PaidAdAnalytics(ImpressionData{"banner", "sandbox", "Bidding", 0.001}));
    EXPECT_TRUE(log.has("analytics event \"ad_rewarded\" not sent: analytics backend down"));
    // One line from the plain event and one from the impression's event.
    EXPECT_EQ(log.count("analytics backend down"), 2);
}

// One impression feeds two services: analytics gets a flat parameter list, attribution gets a
// typed record with the ad unit and format as extra values.
TEST_F(AdAnalyticsTest, MediationImpressionReportsRevenueToBothServices) {
    m->PaidAdAnalytics(ImpressionData{"rewarded_video", "sandbox", "Bidding", 0.0125});
    ASSERT_EQ(analytics->events.size(), 1u);
    const auto& e = analytics->events[0];
    EXPECT_EQ(e.name, "ad_impression");
    // Vector equality fixes the order of the parameters too, with the numeric value last.
    EXPECT_EQ(e.params, (std::vector<AnalyticsParameter>{{"ad_platform", "ironSource"},
                                                         {"ad_source", "sandbox"},
                                                         {"ad_unit_name", "rewarded_video"},
                                                         {"ad_format", "Bidding"},
                                                         {"currency", "USD"},
                                                         {"value", 0.0125}}));
    ASSERT_EQ(attribution->revenues.size(), 1u);
    const AdRevenue& r = attribution->revenues[0];
    EXPECT_EQ(r.monetizationNetwork, "sandbox");
    EXPECT_EQ(r.mediationNetwork, MediationNetwork::IronSource);
    EXPECT_DOUBLE_EQ(r.revenue, 0.0125);
    EXPECT_EQ(r.currency, "USD");
    EXPECT_EQ(r.additional, (std::map<std::string, std::string>{{"ad_unit_name", "rewarded_video"}, {"ad_format", "Bidding"}}));
    EXPECT_TRUE(log.has("<color=green>Impression data: ad unit rewarded_video, instance Bidding</color>"));

    // A network that hides its revenue is not reported.
    m->PaidAdAnalytics(ImpressionData{"banner", "hidden", "Bidding", std::nullopt});
    // Both counts stay at 1 from the first impression, so an empty revenue is dropped before
    // either service is called.
    EXPECT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(attribution->revenues.size(), 1u);
}

// Three payments of 0.004 run the cache through 0.004 and 0.008. The third brings it to 0.012,
// which passes 0.01, so the event goes out and the cache returns to 0.
TEST_F(AdAnalyticsTest, AppOpenRevenueAccumulatesExactlyUntilOneCent) {
    openAdPaid(4000);
    EXPECT_EQ(PreferenceStore::GetString("tROASOPEN_AD"), "0.004");
    openAdPaid(4000);
    EXPECT_EQ(PreferenceStore::GetString("tROASOPEN_AD"), "0.008");
    EXPECT_TRUE(analytics->events.empty());
    openAdPaid(4000);
    // The key stays in the store holding the text 0; it is not removed.
    EXPECT_EQ(PreferenceStore::GetString("tROASOPEN_AD"), "0");
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, "ad_impression");
    // Analytics gets the accumulated 0.012, not the 0.004 of the payment that tipped it over.
    EXPECT_EQ(analytics->events[0].params, (std::vector<AnalyticsParameter>{{"value", 0.012},
                                                                            {"currency", "USD"},
                                                                            {"precision", "PRECISE"},
                                                                            {"network", "GoogleMediationAdapter"}}));
    // One record after three payments: attribution too is called only when the sum reaches a cent.
    ASSERT_EQ(attribution->revenues.size(), 1u);
    const AdRevenue& r = attribution->revenues[0];
    EXPECT_EQ(r.monetizationNetwork, "GoogleMediationAdapter");
    EXPECT_EQ(r.mediationNetwork, MediationNetwork::GoogleAdMob);
    EXPECT_EQ(r.revenue, 0.004);  // this event's own value
    EXPECT_EQ(r.additional, (std::map<std::string, std::string>{{"ad_unit_name", "AdMob Network"}, {"ad_format", "OPEN_AD"}}));
    // The three log lines show the sum: this payment, the cache before it and the cache after it.
    EXPECT_TRUE(log.has("currentImpressionRevenue    0.004"));
    EXPECT_TRUE(log.has("previousTroasCache    0.008"));
    EXPECT_TRUE(log.has("currentTroasCache    0.012"));
}

// The cache is stored as text, so reading it back has to cope with a decimal comma and with text
// that is no number.
TEST_F(AdAnalyticsTest, RevenueCacheReadsACommaAndRefusesJunk) {
    PreferenceStore::SetString("tROASOPEN_AD", "0,005");  // written under a comma locale
    openAdPaid(5000);
    ASSERT_EQ(analytics->events.size(), 1u);
    // 0.005 from the store plus 0.005 paid makes exactly 0.01, so the mark counts as reached at
    // equality.
    EXPECT_EQ(analytics->events[0].params[0], AnalyticsParameter("value", 0.01));

    // Text that is no number stops the report: no event is sent, the stored text stays as it was
    // and the log names the key and its content.
    PreferenceStore::SetString("tROASOPEN_AD", "lots");
    openAdPaid(5000);
    EXPECT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(PreferenceStore::GetString("tROASOPEN_AD"), "lots");
    EXPECT_TRUE(log.has("revenue cache \"tROASOPEN_AD\" holds \"lots\""));

    // A missing ad value or response info reports nothing.
    PreferenceStore::SetString("tROASOPEN_AD", "0");
    // The cache was just set to a valid 0 and this value is 0.02, so the null response info is the
    // one thing left that can keep the count at 1.
    PaidAdValue value{20000, "USD", PaidAdPrecision::Estimated};
    m->PaidAdAnalytics("OPEN_AD", nullptr, &value);
    EXPECT_EQ(analytics->events.size(), 1u);
}

// Fixes the order of steps in an app-open report by failing first the event and then the
// attribution call.
TEST_F(AdAnalyticsTest, AnErrorBeforeTheResetKeepsTheCache) {
    openAdPaid(6000);
    analytics->throwOnLog = "offline";
    // The sum would be 0.012, but the event throws before the cache is written. The store keeps
    // 0.006 and this second payment is not added to it.
    openAdPaid(6000);
    EXPECT_EQ(PreferenceStore::GetString("tROASOPEN_AD"), "0.006");
    analytics->throwOnLog.clear();
    attribution->throwOnRevenue = "attribution down";
    // Again 0.006 plus 0.006. Analytics now accepts the event and the cache is reset, and only
    // then does attribution throw.
    openAdPaid(6000);
    EXPECT_EQ(PreferenceStore::GetString("tROASOPEN_AD"), "0");  // the error came after the reset
    EXPECT_TRUE(log.has("attribution down"));
}

// Instance() yields the same component on each call, on an object named after the class. The level
// and reward calls are accepted but send no event.
TEST_F(AdAnalyticsTest, AnalyticsManagerIsASingletonFacade) {
    AnalyticsManager* a = AnalyticsManager::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->gameObject().name(), "AnalyticsManager");
    EXPECT_EQ(AnalyticsManager::Instance(), a);
    EXPECT_TRUE(a->TimeSpentAnalytics);
    a->LevelStatus(AnalyticsManager::levelState::LEVEL_ENDED, 3);
    a->rewarded_watch(AnalyticsManager::rewardedstate::UNLOCK_PLAYER, 1, 2);
    EXPECT_TRUE(analytics->events.empty());
}

}  // namespace
