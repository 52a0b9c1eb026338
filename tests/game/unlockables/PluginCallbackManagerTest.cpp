// Rewarded-ad payouts routed to the reward action named before the ad.
#include "tests/game/flow/GameFlowFixture.h"

namespace {

int payouts = 0;
void countPayout() { ++payouts; }

class RewardRouting : public GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        payouts = 0;
    }
};

TEST_F(RewardRouting, PayoutRunsTheLastActionEachTime) {
    auto* router = make("Router")->AddComponent<PluginCallbackManager>();
    AdController::gaveRewardMethod.raise();  // no action yet: nothing
    PluginCallbackManager::reward = &countPayout;
    AdController::gaveRewardMethod.raise();
    AdController::gaveRewardMethod.raise();  // not cleared after a payout
    EXPECT_EQ(payouts, 2);
    AdController::cancelRewardedAdMethod.raise();
    EXPECT_EQ(payouts, 2);
    // Only an enabled router listens.
    router->setEnabled(false);
    AdController::gaveRewardMethod.raise();
    EXPECT_EQ(payouts, 2);
}

TEST_F(RewardRouting, NoRewardedVideoShowsAnAlert) {
    startGame(2);
    gm->alertMessage = ref(templ({{"name", "Alert"}, {"components", {{{"type", "AlertMessage"}}}}}));
    make("Router")->AddComponent<PluginCallbackManager>();
    AdController::noRewardedVideoMethod.raise();
    EXPECT_EQ(logged(LogKind::Info, "No Rewarded Video"), 1);
    ASSERT_EQ(gm->canvas->childCount(), 1);
    EXPECT_EQ(gm->canvas->GetChild(0)->gameObject().GetComponent<AlertMessage>()->messageText, "NO VIDEO AVAILABLE");
}

TEST_F(RewardRouting, SkipRewardWithAWrongContextDoesNothing) {
    startGame(3);
    PluginCallbackManager::reward = &PluginCallbackManager::SkipLevelReward;
    PluginCallbackManager::extraScripts = Ref<Object>(make("NotAManager"));
    make("Router")->AddComponent<PluginCallbackManager>();
    AdController::gaveRewardMethod.raise();
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 1);
    EXPECT_EQ(analytics->count("RA_SkipLevel"), 0);
}

}  // namespace
