// Enemy counting and the shared ground.
#include "game/combat/ArmController.h"
#include "game/opponents/OpponentScript.h"
#include "game/unlockables/WeaponData.h"
#include "tests/game/flow/GameFlowFixture.h"

namespace {

class Levels : public GameFlowFixture {};

TEST_F(Levels, EndsOnTheLastEnemyAndNeverAgain) {
    makeRemote({});
    makeAds();
    makeGame(0);
    gm->levels.push_back(ref(levelTemplate("Level0", 3)));
    gm->levels.push_back(ref(levelTemplate("Level1", 3)));
    start();
    LevelManager* lvl = gm->currentLevel.get();
    lvl->ManageEnemies();
    lvl->ManageEnemies();
    EXPECT_FALSE(gm->nextLevelPending());
    EXPECT_EQ(logged(LogKind::Info, "LevelEnded"), 0);
    lvl->ManageEnemies();
    EXPECT_EQ(logged(LogKind::Info, "LevelEnded"), 1);
    EXPECT_TRUE(gm->nextLevelPending());
    lvl->ManageEnemies();  // a fourth report
    EXPECT_EQ(logged(LogKind::Info, "LevelEnded"), 1);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI, 1), 2);
    // EndLevel(1.5, false): the next level comes 1.5 s later, streak kept at 4.
    seconds(1.4);
    EXPECT_EQ(playedIndex(), 0);
    seconds(0.2);
    EXPECT_EQ(playedIndex(), 1);
    EXPECT_EQ(GameManager::streak, 4);
}

// A fall is counted by the level the opponent stands in, once, whichever
// level is in play; an opponent in no level counts for none.
TEST_F(Levels, EachLevelCountsItsOwnOpponentsOnce) {
    makeRemote({});
    makeAds();
    makeGame(0);
    gm->levels.push_back(ref(templ({{"name", "Level0"},
                                    {"components", {{{"type", "LevelManager"}, {"totalEnemies", 2}}}},
                                    {"children", {opponent("A"), {{"name", "Group"}, {"children", {opponent("B")}}}}}})));
    start();
    LevelManager* inPlay = gm->currentLevel.get();
    LevelManager* other = make("OtherLevel")->AddComponent<LevelManager>();
    other->totalEnemies = 5;
    auto* stray = make("Stray")->AddComponent<OpponentScript>();
    auto* visitor = make("Visitor", &other->transform())->AddComponent<OpponentScript>();
    auto find = [&](const char* path) { return inPlay->transform().Find(path)->gameObject().GetComponent<OpponentScript>(); };

    EXPECT_TRUE(visitor->MarkDead());
    EXPECT_TRUE(stray->MarkDead());
    EXPECT_EQ(other->totalEnemies, 4);
    EXPECT_EQ(inPlay->totalEnemies, 2);
    EXPECT_TRUE(find("A")->MarkDead());
    EXPECT_FALSE(find("A")->MarkDead()) << "down already";
    EXPECT_EQ(inPlay->totalEnemies, 1);
    EXPECT_FALSE(gm->nextLevelPending());
    EXPECT_TRUE(find("Group/B")->MarkDead());  // deeper in the same level
    EXPECT_EQ(inPlay->totalEnemies, 0);
    EXPECT_TRUE(gm->nextLevelPending()) << "the level's clear reached the manager";
    EXPECT_EQ(logged(LogKind::Info, "LevelEnded"), 1);
}

TEST_F(Levels, NoEnemiesToCountNeverEndsByCount) {
    makeRemote({});
    makeAds();
    makeGame(0);
    gm->levels.push_back(ref(levelTemplate("Level0", 0)));
    start();
    gm->currentLevel->ManageEnemies();
    EXPECT_FALSE(gm->nextLevelPending());
}

TEST_F(Levels, EachLevelShowsOrHidesTheGround) {
    makeRemote({});
    makeAds();
    makeGame(0);
    gm->levels.push_back(ref(levelTemplate("Level0", 1, false)));
    gm->levels.push_back(ref(levelTemplate("Level1", 1, true)));
    start();
    frames(1);
    EXPECT_FALSE(gm->ground->activeSelf());
    winLevel();
    EXPECT_TRUE(gm->ground->activeSelf());
}

TEST_F(Levels, PreviewKindBehavesAsTheBase) {
    makeRemote({});
    makeAds();
    makeGame(2);
    gm->_previewLevel = true;
    gm->previewLevelObj = ref(templ({{"name", "Preview"},
                                      {"components", {{{"type", "LevelManager_Preview"}, {"totalEnemies", 2}}}}}));
    start();
    ASSERT_TRUE(gm->currentLevel);
    gm->currentLevel->ManageEnemies();
    EXPECT_FALSE(gm->nextLevelPending());
    gm->currentLevel->ManageEnemies();
    EXPECT_TRUE(gm->nextLevelPending());
}

}  // namespace

// Flung over the floor's edge or far across, an opponent can never be hit
// again: it counts as down, once, or its level could never be won.
TEST_F(Levels, AnOpponentThatLeavesThePlayAreaCountsAsDown) {
    makeRemote({});
    makeAds();
    makeGame(0);
    SceneObject* t = templ({{"name", "Level0"},
                            {"components", {{{"type", "LevelManager"}, {"totalEnemies", 4}}}},
                            {"children", {opponent("Below"), opponent("Across"), opponent("Stays"), opponent("DeadBelow")}}});
    gm->levels.push_back(ref(t));
    start();
    LevelManager* lvl = gm->currentLevel.get();
    auto find = [&](const char* n) { return lvl->transform().Find(n)->gameObject().GetComponent<OpponentScript>(); };
    OpponentScript* dead = find("DeadBelow");
    dead->isDead = true;  // already counted by its hitter
    lvl->ManageEnemies();
    dead->transform().setPosition(Vec3(0, -1616, 0));
    find("Below")->transform().setPosition(Vec3(3, -1616, 2));
    find("Across")->transform().setPosition(Vec3(8, 1, -66));  // shoved along the floor, out of every arm's reach
    find("Stays")->transform().setPosition(Vec3(8, -15, 30));  // low and far, still inside
    seconds(0.5);
    EXPECT_TRUE(find("Below")->isDead);
    EXPECT_TRUE(find("Across")->isDead);
    EXPECT_FALSE(find("Stays")->isDead);
    EXPECT_EQ(lvl->totalEnemies, 1);
    EXPECT_EQ(logged(LogKind::Info, "counted as down"), 2);
    EXPECT_FALSE(gm->nextLevelPending());
    find("Stays")->transform().setPosition(Vec3(0, -30, 0));
    seconds(0.5);
    EXPECT_EQ(logged(LogKind::Info, "LevelEnded"), 1);
    EXPECT_TRUE(gm->nextLevelPending());
}

// An opponent pushed beyond the arm's reach still stands: only a fall off
// the world counts it down, so no level is won without a hit.
TEST_F(Levels, AnOpponentPastTheArmsReachStaysInPlay) {
    makeRemote({});
    makeAds();
    makeGame(0);
    gm->levels.push_back(ref(templ({{"name", "Level0"},
                                    {"components", {{{"type", "LevelManager"}, {"totalEnemies", 2}}}},
                                    {"children", {opponent("Far"), opponent("Near")}}})));
    SceneObject* cam = make("Camera");
    cam->transform().setPosition(Vec3(0, 2.9f, -14.6f));
    gm->playerCamera = &cam->transform();
    start();
    auto* data = gm->currentPunch->GetComponent<WeaponData>();
    ASSERT_NE(data, nullptr);
    ArmController* arm = gm->currentPunch->transform().Find("Fist")->gameObject().AddComponent<ArmController>();
    arm->maxArmLength = 18;
    data->controller = arm;
    LevelManager* lvl = gm->currentLevel.get();
    lvl->SetArm(arm);  // a weapon change hands the level its arm
    auto find = [&](const char* n) { return lvl->transform().Find(n)->gameObject().GetComponent<OpponentScript>(); };
    find("Far")->transform().setPosition(Vec3(3.4f, 0.1f, 5.9f));   // 20.8 m from the camera
    find("Near")->transform().setPosition(Vec3(2.0f, 0.0f, -0.1f)); // 14.6 m
    seconds(2);
    EXPECT_FALSE(find("Far")->isDead);
    EXPECT_FALSE(find("Near")->isDead);
    EXPECT_EQ(lvl->totalEnemies, 2);
    EXPECT_EQ(logged(LogKind::Info, "counted as down"), 0);
}

// The play-area check keeps its list of opponents between checks: one that
// joins the level later, one that moves out, one switched off and one
// destroyed are each seen as a fresh look at the level would see them.
TEST_F(Levels, ThePlayAreaCheckFollowsTheLevelsOpponents) {
    makeRemote({});
    makeAds();
    makeGame(0);
    gm->levels.push_back(ref(templ({{"name", "Level0"},
                                    {"components", {{{"type", "LevelManager"}, {"totalEnemies", 9}}}},
                                    {"children", {opponent("Leaves"), opponent("Off"), opponent("Gone")}}})));
    start();
    LevelManager* lvl = gm->currentLevel.get();
    auto find = [&](const char* n) { return lvl->transform().Find(n)->gameObject().GetComponent<OpponentScript>(); };
    seconds(0.5);  // the list is gathered
    OpponentScript* leaves = find("Leaves");
    OpponentScript* off = find("Off");
    SceneObject* outside = make("Outside");
    leaves->transform().SetParent(&outside->transform());
    off->gameObject().SetActive(false);
    engine->Destroy(&find("Gone")->gameObject());
    SceneObject* joiner = engine->Instantiate(*templ(opponent("Joiner")), &lvl->transform());
    seconds(0.1);
    for (OpponentScript* o : {leaves, off, joiner->GetComponent<OpponentScript>()}) o->transform().setPosition(Vec3(0, -1616, 0));
    seconds(0.5);
    EXPECT_TRUE(joiner->GetComponent<OpponentScript>()->isDead);
    EXPECT_FALSE(leaves->isDead) << "no longer in the level";
    EXPECT_FALSE(off->isDead) << "switched off";
    EXPECT_EQ(logged(LogKind::Info, "counted as down"), 1);
    off->gameObject().SetActive(true);
    seconds(0.5);
    EXPECT_TRUE(off->isDead);
    EXPECT_EQ(lvl->totalEnemies, 7);
}
