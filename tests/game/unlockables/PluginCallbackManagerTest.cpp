// Rewarded-ad payouts routed to the reward action named before the ad.
#include "tests/game/flow/GameFlowFixture.h"

namespace {

// Raises the ad controller's events by hand and checks what a PluginCallbackManager in the scene
// makes of them: a call to the current reward action, an alert, or a log line. The action and its
// context are static members, so tests set them on the class, not on the router they create, and
// must do so before raising the payout event. Results are read from the payout counter, the
// analytics, the saved values and the log.
int payouts = 0;
// The action is given as the address of a plain function, which carries no object, so the count
// has to live at file level.
void countPayout() { ++payouts; }

class RewardRouting : public GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        // The counter outlives a test, so a second one in the same process would otherwise start
        // from the old count.
        payouts = 0;
    }
};

TEST_F(RewardRouting, PayoutRunsTheLastActionEachTime) {
    auto* router = make("Router")->AddComponent<PluginCallbackManager>();
    AdController::events(*engine).gaveRewardMethod.raise();  // no action yet: nothing
    PluginCallbackManager::reward = &countPayout;
    AdController::events(*engine).gaveRewardMethod.raise();
    AdController::events(*engine).gaveRewardMethod.raise();  // not cleared after a payout
    // The raise before an action was set adds nothing, the two after it add one each: 0 + 1 + 1 =
    // 2.
    EXPECT_EQ(payouts, 2);
    // The action is still set here, so a cancel treated as a payout would show as 3.
    AdController::events(*engine).cancelRewardedAdMethod.raise();
    EXPECT_EQ(payouts, 2);
    // Only an enabled router listens.
    router->setEnabled(false);
    AdController::events(*engine).gaveRewardMethod.raise();
    EXPECT_EQ(payouts, 2);
}

TEST_F(RewardRouting, NoRewardedVideoShowsAnAlert) {
    startGame(2);
    gm->alertMessage = ref(templ({{"name", "Alert"}, {"components", {{{"type", "AlertMessage"}}}}}));
    make("Router")->AddComponent<PluginCallbackManager>();
    AdController::events(*engine).noRewardedVideoMethod.raise();
    EXPECT_EQ(logged(LogKind::Info, "No Rewarded Video"), 1);
    // Exactly one child also makes the GetChild(0) below valid.
    ASSERT_EQ(gm->canvas->childCount(), 1);
    EXPECT_EQ(gm->canvas->GetChild(0)->gameObject().GetComponent<AlertMessage>()->messageText, "NO VIDEO AVAILABLE");
}

TEST_F(RewardRouting, SkipRewardWithAWrongContextDoesNothing) {
    startGame(3);
    PluginCallbackManager::reward = &PluginCallbackManager::SkipLevelReward;
    // A bare scene object stands where the skip action looks for its context, so the action runs
    // but finds nothing it can use.
    PluginCallbackManager::extraScripts = Ref<Object>(make("NotAManager"));
    make("Router")->AddComponent<PluginCallbackManager>();
    AdController::events(*engine).gaveRewardMethod.raise();
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 1);
    EXPECT_EQ(analytics->count("RA_SkipLevel"), 0);
}

TEST_F(RewardRouting, AdControllerReportsBecomeLogLines) {
    make("Router")->AddComponent<PluginCallbackManager>();
    struct Case {
        Event<>* event;
        const char* line;
    };
    for (Case c : {Case{&AdController::events(*engine).reviewDialogMethod, "Rate event called"},
                   Case{&AdController::events(*engine).bannerLoadingSuccessfulMethod, "banner load successful"},
                   Case{&AdController::events(*engine).bannerLoadingFailedMethod, "banner failed to load"},
                   Case{&AdController::events(*engine).nativeBannerLoadingFailedMethod, "native banner failed to load"}}) {
        // "banner failed to load" is also part of the native banner's line. Each count is read
        // right after its own event, so the later line cannot add to the earlier count.
        c.event->raise();
        EXPECT_EQ(logged(LogKind::Info, c.line), 1) << c.line;
    }
}

TEST_F(RewardRouting, UnlockActionsWithAWrongContextDoNothing) {
    startGame(2);
    make("Router")->AddComponent<PluginCallbackManager>();
    PluginCallbackManager::extraScripts = Ref<Object>(make("NotAMenu"));
    for (auto action : {&PluginCallbackManager::UnlockWeapon, &PluginCallbackManager::UnlockWeaponPopup}) {
        PluginCallbackManager::reward = action;
        AdController::events(*engine).gaveRewardMethod.raise();
    }
    // Counts cannot be negative, so a sum of 0 means neither unlock was reported.
    EXPECT_EQ(analytics->count("RA_WeaponUnlock") + analytics->count("RA_PopupWeapon"), 0);
    // One error for each of the two actions: a wrong context is reported, not passed over in
    // silence.
    EXPECT_EQ(logged(LogKind::Error, "the reward context is not a"), 2);
}

}  // namespace
