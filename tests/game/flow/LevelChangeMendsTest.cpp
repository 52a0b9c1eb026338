// A level started during the wait after a won level is not replaced by the
// pending level change; a skip paid during that wait neither acts nor
// reports a skip.
#include "tests/game/flow/GameFlowFixture.h"

namespace {

class LevelChange : public GameFlowFixture {
protected:
    int levelsBuilt() const { return int(FindObjectsOfType<LevelManager>().size()); }
};

TEST_F(LevelChange, RestartDuringTheWaitIsNotRebuiltByThePendingChange) {
    startGame(3);
    gm->currentLevel->ManageEnemies();  // won: level 2 is due 1.5 s later
    seconds(0.5);
    gm->RestartLevel();                 // builds level 2 now
    frames(1);
    Object* fresh = &gm->currentLevel->gameObject();
    EXPECT_EQ(playedIndex(), 1);
    seconds(1.5);                       // past the old change's time
    EXPECT_EQ(&gm->currentLevel->gameObject(), fresh) << "the fresh level was destroyed and built again";
    EXPECT_EQ(levelsBuilt(), 1);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 0), 2);
}

TEST_F(LevelChange, SetLevelDuringTheWaitKeepsTheChosenLevel) {
    startGame(5);
    gm->currentLevel->ManageEnemies();
    seconds(0.5);
    gm->SetLevel("4");
    seconds(1.5);
    EXPECT_EQ(playedIndex(), 3);
    EXPECT_EQ(gm->levelNo, 4);
}

TEST_F(LevelChange, ASkipPaidDuringTheWaitIsNotReported) {
    startGame(3);
    make("Router")->AddComponent<PluginCallbackManager>();
    gm->SkipLevelBtn();
    gm->currentLevel->ManageEnemies();  // won while the ad plays
    AdController::events(*engine).gaveRewardMethod.raise();
    EXPECT_EQ(analytics->count("RA_SkipLevel"), 0);
    EXPECT_EQ(analytics->count("Levels"), 1) << "only the won level's LevelStarted";
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 0), 2);
    EXPECT_EQ(GameManager::streak, 4) << "the skip did not act, so the streak is not reset";
    // A skip that acts reports both events.
    seconds(1.6);
    gm->SkipLevelBtn();
    AdController::events(*engine).gaveRewardMethod.raise();
    EXPECT_EQ(analytics->count("RA_SkipLevel"), 1);
    EXPECT_EQ(analytics->count("Levels"), 3);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 0), 3);
}

}  // namespace
