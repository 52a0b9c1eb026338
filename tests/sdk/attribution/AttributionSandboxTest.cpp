/*
 * Checks the attribution service by the lines it leaves in attribution.jsonl in a temporary data
 * folder. The first test fixes the shape of the two kinds of line, revenue and event; it sets no
 * consent and still gets both. The second shows that a consent answer without ad user data stops
 * both kinds, so the answer is set there before anything is sent.
 */
#include "sdk/attribution/AttributionSandbox.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include "sdk/attribution/AttributionHost.h"
#include "tests/support/EngineFixture.h"

namespace {

class AttributionSandboxTest : public testing_support::EngineFixture {
protected:
    engine::EngineConfig config() override {
        auto c = EngineFixture::config();
        c.dataDir = dir.str();
        return c;
    }
    testing_support::TempDir dir;
};

TEST_F(AttributionSandboxTest, RevenueAndCustomEventsAreJsonLines) {
    AdRevenue r;
    r.monetizationNetwork = "sandbox";
    r.mediationNetwork = MediationNetwork::IronSource;
    r.revenue = 0.0125;
    r.currency = "USD";
    // These extra pairs come back under "params", while an event's own pairs come back under
    // "values".
    r.additional = {{"ad_unit_name", "rewarded_video"}, {"ad_format", "Bidding"}};
    AttributionService::current().logAdRevenue(r);
    AttributionService::current().sendEvent("SESSION", {{"SESSION", "Session_1_Minutes"}});

    std::ifstream in(dir.str() + "/attribution.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "ad_revenue");
    EXPECT_EQ(lines[0]["network"], "sandbox");
    EXPECT_EQ(lines[0]["mediation"], "ironsource");
    EXPECT_EQ(lines[0]["revenue"].get<double>(), 0.0125);
    EXPECT_EQ(lines[0]["currency"], "USD");
    // Compared as a whole object, so an extra or missing key fails too.
    EXPECT_EQ(lines[0]["params"], (nlohmann::json{{"ad_unit_name", "rewarded_video"}, {"ad_format", "Bidding"}}));
    EXPECT_EQ(lines[1]["kind"], "event");
    EXPECT_EQ(lines[1]["event"], "SESSION");
    EXPECT_EQ(lines[1]["values"], (nlohmann::json{{"SESSION", "Session_1_Minutes"}}));
    EXPECT_TRUE(lines[1]["t"].is_number_integer());
}

TEST_F(AttributionSandboxTest, WithoutConsentForAdUserDataNothingIsSent) {
    struct Case {
        const char* what;
        ConsentChoice consent;
        size_t lines;
    };
    // Everything is granted but this one flag, which shows that it decides alone.
    ConsentChoice noAdUserData = ConsentChoice::all(true);
    noAdUserData.adUserData = false;
    // Granted gives two lines, one for the revenue and one for the event.
    for (const Case& c : {Case{"granted", ConsentChoice::all(true), 2}, Case{"declined", ConsentChoice::all(false), 0},
                          Case{"no ad user data", noAdUserData, 0}}) {
        SCOPED_TRACE(c.what);
        // Each case starts without a file and with a new engine, so neither the lines nor the
        // consent of the case before it count.
        std::filesystem::remove(dir.str() + "/attribution.jsonl");
        engine = std::make_unique<engine::Engine>(config());
        AttributionService& s = AttributionService::current();
        s.setConsent(c.consent);
        AdRevenue r;
        r.revenue = 0.01;
        s.logAdRevenue(r);
        s.sendEvent("SESSION", {{"SESSION", "Session_1_Minutes"}});
        // If nothing was sent there may be no file at all; the loop then doesn't run and the count
        // stays 0.
        std::ifstream in(dir.str() + "/attribution.jsonl");
        size_t n = 0;
        for (std::string l; std::getline(in, l);) ++n;
        EXPECT_EQ(n, c.lines);
    }
}

}  // namespace
