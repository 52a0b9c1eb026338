/*
 * Checks that the newest manager becomes the shared instance, that showAd stays silent while ads
 * are on, and that it logs one fixed line per ad type once they are off. The fixture copies each
 * message from the engine's log into lines, and the tests clear that list before calling showAd so
 * that only its output is compared. Ads count as off when the stored ADS_KEY is 0.
 */
#include "ads/ThreeTierManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;
using Ad = ThreeTierManager::ThreeTierAd;

class ThreeTierManagerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Log::onMessage().add(this, [this](const std::string& m, engine::LogKind) { lines.push_back(m); });
    }
    void TearDown() override {
        // The listener captures this, so it has to leave the log before the fixture object is
        // gone.
        engine::Log::onMessage().removeAll(this);
        EngineFixture::TearDown();
    }
    std::vector<std::string> lines;
};

TEST_F(ThreeTierManagerTest, InstanceIsTheLatestManager) {
    auto* a = make("A")->AddComponent<ThreeTierManager>();
    EXPECT_EQ(ThreeTierManager::Instance.get(), a);
    auto* b = make("B")->AddComponent<ThreeTierManager>();
    EXPECT_EQ(ThreeTierManager::Instance.get(), b);
}

TEST_F(ThreeTierManagerTest, SaysNothingWhileAdsAreOn) {
    auto* m = make("Tiers")->AddComponent<ThreeTierManager>();
    lines.clear();
    for (Ad ad : {Ad::STATIC, Ad::INTERSTITIAL, Ad::REWARDED, Ad::REWARDED_INTERSTITIAL, Ad::OPEN_AD}) m->showAd(ad);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ThreeTierManagerTest, NamesTheAdThatCannotBeShownWhileAdsAreOff) {
    auto* m = make("Tiers")->AddComponent<ThreeTierManager>();
    // Written after the manager was added, with no frame in between, so the stored value has to be
    // read later than AddComponent.
    engine::PreferenceStore::SetInt("ADS_KEY", 0);
    lines.clear();
    struct Row {
        Ad ad;
        const char* line;
    };
    for (Row r : {Row{Ad::STATIC, "USER has remove ads STATIC cannnot be shown"},
                  Row{Ad::INTERSTITIAL, "USER has remove ads INTERSTITIAL cannnot be shown"},
                  Row{Ad::REWARDED, "USER has remove ads REWARDED cannnot be shown"},
                  Row{Ad::REWARDED_INTERSTITIAL, "USER has remove ads REWARDED_INTERSTITIAL cannnot be shown"},
                  Row{Ad::OPEN_AD, "USER has remove ads OPEN_AD cannnot be shown"}}) {
        lines.clear();
        m->showAd(r.ad);
        EXPECT_EQ(lines, std::vector<std::string>{r.line});
    }
}

TEST_F(ThreeTierManagerTest, CallableByNameFromContent) {
    auto* m = make("Tiers")->AddComponent<ThreeTierManager>();
    engine::PreferenceStore::SetInt("ADS_KEY", 0);
    lines.clear();
    // Argument 4 has to arrive as OPEN_AD, as the expected line shows.
    EXPECT_TRUE(m->SendMessage("showAd", engine::Arg::ofInt(4)));
    EXPECT_EQ(lines, std::vector<std::string>{"USER has remove ads OPEN_AD cannnot be shown"});
}

}  // namespace
