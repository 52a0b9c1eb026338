/*
 * Checks the ad identifiers that AdsIds reads from the engine settings: the shipped ones must have
 * the right form, and bad ones must be reported under their setting name. Two fixtures supply the
 * settings, one from the shipped content files and one from malformed values, while a plain table
 * tests the form checks without an engine. LogLines gathers the errors logged while it is in
 * scope.
 */
#include <fstream>

#include "ads/AdsIds.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

// Parsing throws on a file that is missing or malformed, so the test fails instead of running with
// empty settings.
nlohmann::json shippedSection(const std::string& name) {
    std::ifstream in(std::string(KB_CONTENT_DIR) + "/settings/" + name + ".json");
    return nlohmann::json::parse(in);
}

// Must be created before the calls it watches, as it sees only errors logged during its lifetime.
// The callback holds this, so the destructor has to unregister it, and a copy would collect
// nothing.
struct LogLines {
    LogLines() {
        engine::Log::onMessage().add(this, [this](const std::string& m, engine::LogKind k) {
            if (k == engine::LogKind::Error) errors.push_back(m);
        });
    }
    ~LogLines() { engine::Log::onMessage().removeAll(this); }
    std::vector<std::string> errors;
};

class ShippedIdsTest : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        engine::EngineConfig c = EngineFixture::config();
        c.settings["mediation"] = shippedSection("mediation");
        c.settings["appopen"] = shippedSection("appopen");
        return c;
    }
};

TEST_F(ShippedIdsTest, ShippedSettingsHoldIdsOfTheRightForms) {
    LogLines log;
    EXPECT_TRUE(AdsIds::isSdkKeyForm(AdsIds::SDKKey())) << AdsIds::SDKKey();
    const std::string tiers[] = {AdsIds::AppOpenAdTier1(), AdsIds::AppOpenAdTier2(), AdsIds::AppOpenAdTier3()};
    for (const auto& t : tiers) EXPECT_TRUE(AdsIds::isAdUnitForm(t)) << t;
    // Same publisher, three different units.
    EXPECT_EQ(tiers[0].substr(0, 27), tiers[1].substr(0, 27));
    // The first 27 characters are "ca-app-pub-" (11) and the 16 digits of the publisher; the unit
    // follows after the slash.
    EXPECT_EQ(tiers[0].substr(0, 27), tiers[2].substr(0, 27));
    EXPECT_NE(tiers[0], tiers[1]);
    EXPECT_NE(tiers[1], tiers[2]);
    EXPECT_NE(tiers[0], tiers[2]);
    auto devices = AdsIds::TestDeviceIds();
    // An empty list would let the loop below pass without checking a single id.
    ASSERT_FALSE(devices.empty());
    for (const auto& d : devices) EXPECT_TRUE(AdsIds::isTestDeviceIdForm(d)) << d;
    EXPECT_TRUE(log.errors.empty());
}

TEST(AdsIdsForms, TellGoodFromBad) {
    struct Row {
        const char* text;
        bool key, unit, device;
    };
    // Near misses change one thing at a time: letter case, a missing character, a letter outside
    // hexadecimal or a wrong separator. No row satisfies two forms, so an id put under the wrong
    // setting is noticed.
    const Row rows[] = {
        {"1c0f9e3a7", true, false, false},
        {"1C0F9E3A7", false, false, false},
        {"1c0f9e3a", false, false, false},
        {"1c0f9e3g7", false, false, false},
        {"ca-app-pub-3940256099942544/9257395921", false, true, false},
        {"ca-app-pub-394025609994254/9257395921", false, false, false},
        {"ca-app-pub-3940256099942544-9257395921", false, false, false},
        {"ca-app-pub-39402560999425x4/925739592", false, false, false},
        {"xx-app-pub-3940256099942544/9257395921", false, false, false},
        {"6A1393F6E067AA36F0B935CEC4A67A74", false, false, true},
        {"6a9c3f0d2b7e41a58c0f1e2d3b4a5968", false, false, false},
        {"6A9C3F0D2B7E41A58C0F1E2D3B4A596", false, false, false},
        {"", false, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(AdsIds::isSdkKeyForm(r.text), r.key) << r.text;
        EXPECT_EQ(AdsIds::isAdUnitForm(r.text), r.unit) << r.text;
        EXPECT_EQ(AdsIds::isTestDeviceIdForm(r.text), r.device) << r.text;
    }
}

class BadIdsTest : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        engine::EngineConfig c = EngineFixture::config();
        c.settings["mediation"] = {{"sdkKey", "NOT-A-KEY"}};
        // Covers three kinds of fault: tier1 has the wrong type, tier2 is absent, and the list
        // mixes a good id, a number and a malformed string.
        c.settings["appopen"] = {{"tier1", 42}, {"testDeviceIds", {"6A1393F6E067AA36F0B935CEC4A67A74", 7, "short"}}};
        return c;
    }
};

TEST_F(BadIdsTest, AreReportedWithTheirSettingNames) {
    LogLines log;
    EXPECT_EQ(AdsIds::SDKKey(), "NOT-A-KEY") << "a malformed key still reaches the SDK, which refuses it";
    EXPECT_EQ(AdsIds::AppOpenAdTier1(), "");
    EXPECT_EQ(AdsIds::AppOpenAdTier2(), "");
    auto devices = AdsIds::TestDeviceIds();
    // The number is dropped because it is not a string, while "short" is reported but kept.
    EXPECT_EQ(devices, (std::vector<std::string>{"6A1393F6E067AA36F0B935CEC4A67A74", "short"}));
    // One error each for the key, tier1, tier2 and two list entries, in the order of the calls
    // above. The index in a message is the place in the settings, so "short" is [2] there but
    // second in the result.
    ASSERT_EQ(log.errors.size(), 5u);
    EXPECT_NE(log.errors[0].find("settings mediation.sdkKey"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[1].find("settings appopen.tier1"), std::string::npos) << log.errors[1];
    EXPECT_NE(log.errors[2].find("settings appopen.tier2"), std::string::npos) << log.errors[2];
    EXPECT_NE(log.errors[3].find("settings appopen.testDeviceIds[1]"), std::string::npos) << log.errors[3];
    EXPECT_NE(log.errors[4].find("settings appopen.testDeviceIds[2]"), std::string::npos) << log.errors[4];
}

}  // namespace
