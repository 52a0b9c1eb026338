// The world cycle: entering and leaving world mode, a building level's end,
// the cutscene's camera times and where it returns.
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/game/world/WorldFixture.h"

namespace {

class WorldCycle : public WorldFixture {};

TEST_F(WorldCycle, TheWorldButtonShowsFromRemoteEntry4AndOpensTheBrowser) {
    startAt(19);
    EXPECT_FALSE(gm->worldBtn->activeInHierarchy());
    fresh();
    startAt(20);
    ASSERT_TRUE(gm->worldBtn->activeInHierarchy());
    // A press on it, as a finger would.
    Vec4 r = gm->worldBtn->GetComponent<RectTransform>()->screenRect();
    ScriptedInput in(*engine);
    in.tap(r.x + r.z / 2, r.y + r.w / 2);
    while (!in.finished()) frames(1);
    frames(1);
    ASSERT_NE(browser(), nullptr);
    EXPECT_TRUE(gm->worldMode());
    EXPECT_FALSE(gm->worldBtn->activeSelf());
    EXPECT_FALSE(gm->restartBtn->activeSelf());
    EXPECT_FALSE(gm->mainMenu->activeSelf());  // no weapon or theme menu over the browser
    EXPECT_FALSE(gm->currentLevelNo->gameObject().activeSelf());
    EXPECT_FALSE(gm->currentPunch);
    EXPECT_TRUE(RenderSettings::fog());
}

TEST_F(WorldCycle, StartWorldDropsThePendingNextLevelAndTheSkipButton) {
    startAt(30, 0, 2);
    seconds(5.1);
    EXPECT_TRUE(gm->skipBtn->activeSelf());
    gm->currentLevel->EndLevel();  // the level is won: progress saved, next level pending
    EXPECT_EQ(saved(SavedKeys::levleNo_UI), 31);
    gm->StartWorld();
    EXPECT_FALSE(gm->skipBtn->activeSelf());
    seconds(3);
    ASSERT_NE(browser(), nullptr);  // no StartNextLevel replaced it
    seconds(6);
    EXPECT_FALSE(gm->skipBtn->activeSelf());
    EXPECT_EQ(saved(SavedKeys::levleNo_UI), 31);
}

TEST_F(WorldCycle, StartWorldInAPreviewsFirstSecondDropsThePreview) {
    // Level 24 is a preview's turn: its menu comes one second into the level,
    // while the world button still shows.
    startAt(23, 0, 2);
    gm->currentLevel->EndLevel();
    double t0 = Time::time();
    while (!gm->_previewLevel && Time::time() - t0 < 10) frames(1);
    ASSERT_TRUE(gm->_previewLevel);
    ASSERT_TRUE(gm->worldBtn->activeInHierarchy());
    seconds(0.5);
    gm->StartWorld();
    seconds(2);
    EXPECT_FALSE(gm->_previewLevel);
    EXPECT_FALSE(gm->previewMenu->activeSelf());
    EXPECT_FALSE(gm->currentPunch);  // no preview weapon over the browser
    ASSERT_NE(browser(), nullptr);
    browser()->BackBtn();
    frames(2);
    ASSERT_TRUE(gm->currentLevel);
    EXPECT_EQ(gm->levelNo, 24);  // the normal game goes on from the saved level
    EXPECT_FALSE(gm->_previewLevel);
}

TEST_F(WorldCycle, LeavingTweensTheSkyBackAndRestartsTheSavedLevel) {
    startAt(40, 0, 4);
    Transform* cam = gm->playerCamera.get();
    Vec3 home = cam->position();
    openWorld();
    untilPlay();
    seconds(2.1);
    float world = contrast();
    EXPECT_NEAR(world, browser()->current()->skyBoxValue, 1e-4);
    EXPECT_GT(glm::length(cam->position() - home), 1.f);  // the browser's cameras moved it
    browser()->BackBtn();
    EXPECT_FALSE(gm->worldMode());
    frames(1);
    seconds(1.0);
    float mid = contrast();
    EXPECT_LT(mid, world);
    EXPECT_GT(mid, 1.11f);
    seconds(1.05);
    EXPECT_NEAR(contrast(), 1.11f, 1e-5);
    // The normal game at the saved progress, as before.
    ASSERT_TRUE(gm->currentLevel);
    EXPECT_EQ(gm->currentLevel->gameObject().name(), "Level5");
    EXPECT_EQ(gm->levelNo, 40);
    EXPECT_TRUE(gm->worldBtn->activeSelf());
    EXPECT_TRUE(gm->restartBtn->activeSelf());
    EXPECT_TRUE(gm->mainMenu->activeSelf());
    EXPECT_TRUE(gm->currentLevelNo->gameObject().activeSelf());
    EXPECT_TRUE(gm->currentPunch);
    EXPECT_TRUE(RenderSettings::fog());  // the scene's own fog
    EXPECT_LT(glm::length(cam->position() - home), 1e-4f);
    EXPECT_EQ(VirtualCamera::live(*engine), nullptr);
}

// BACK shows only while a building plays; pressed, it opens the browser and
// counts nothing.
TEST_F(WorldCycle, BackInABuildingReturnsToTheBrowserCountingNothing) {
    startAt(250, 1);
    ASSERT_TRUE(gm->buildingBackBtn);
    SceneObject& back = *gm->buildingBackBtn;
    EXPECT_FALSE(back.activeInHierarchy()) << "a normal level";
    openWorld();
    EXPECT_FALSE(back.activeInHierarchy()) << "the browser";
    untilPlay();
    browser()->PlayLvlBtn();
    frames(2);
    ASSERT_NE(building(), nullptr);
    ASSERT_TRUE(back.activeInHierarchy());
    auto* button = back.GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    button->Press();
    frames(2);
    EXPECT_NE(browser(), nullptr);
    EXPECT_TRUE(gm->worldMode());
    EXPECT_FALSE(back.activeInHierarchy());
    EXPECT_EQ(saved(SavedKeys::completedBuildings), 1);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI), 250);
}

TEST_F(WorldCycle, ABuildingEndCountsOnceAndStartsTheCutsceneAfterOneAndAHalfSeconds) {
    startAt(250, 0);
    openWorld();
    untilPlay();
    browser()->PlayLvlBtn();
    frames(2);
    LevelManager_WorldMode* lvl = building();
    ASSERT_NE(lvl, nullptr);
    EXPECT_TRUE(gm->currentPunch);  // the saved weapon to play with
    // The player camera is back where the normal game keeps it, and free.
    EXPECT_EQ(VirtualCamera::live(*engine), nullptr);
    int n = lvl->totalEnemies;
    ASSERT_GE(n, 1);
    for (int i = 0; i < n; ++i) lvl->ManageEnemies();
    lvl->EndLevel();  // a prop ending the same level
    EXPECT_EQ(saved(SavedKeys::completedBuildings), 1);
    EXPECT_EQ(saved(SavedKeys::levleNo_UI), 250);
    seconds(1.45);
    EXPECT_EQ(cutscene(), nullptr);
    seconds(0.1);
    ASSERT_NE(cutscene(), nullptr);
    EXPECT_FALSE(gm->currentPunch);
    EXPECT_EQ(saved(SavedKeys::completedBuildings), 1);
    EXPECT_FALSE(gm->nextLevelPending());
}

TEST_F(WorldCycle, CutsceneShowsItsCamerasAtTheirTimesAndCongratulatesOnTheLast) {
    startAt(250, 0);
    openWorld();
    untilPlay();
    playAndWin();
    while (!cutscene() || !cutscene()->started()) frames(1);
    LevelManager_LvlCutscene* cs = cutscene();
    double t0 = Time::time();  // its set-up ran in this frame
    ASSERT_EQ(cs->otherCameras.size(), 3u);
    EXPECT_EQ(cs->lastCam.get(), cs->otherCameras.back().get());
    std::vector<double> shown(3, -1);
    double congratulated = -1, ended = -1;
    Ref<LevelManager_LvlCutscene> ref(cs);
    while (Time::time() - t0 < 8) {
        double t = Time::time() - t0;
        if (!ref) {
            ended = t;
            break;
        }
        for (size_t i = 0; i < 3; ++i)
            if (shown[i] < 0 && cs->otherCameras[i]->gameObject().activeSelf()) shown[i] = t;
        if (congratulated < 0 && cs->congratulationUI->activeSelf()) congratulated = t;
        frames(1);
    }
    EXPECT_NEAR(shown[0], 0.0, 0.02);
    // Waits end on frame boundaries: up to a frame late each.
    EXPECT_NEAR(shown[1], 2.1, 0.034);
    EXPECT_NEAR(shown[2], 4.2, 0.05);
    EXPECT_NEAR(congratulated, 4.2, 0.05);
    EXPECT_NEAR(ended, 6.8, 0.1);
}

TEST_F(WorldCycle, ReturnsByCompletedAndAvailableBuildings) {
    // Level 20: nothing available; the first building's end leads back to the
    // normal game, and the next visit opens on building 0 again.
    startAt(20, 0);
    openWorld();
    untilPlay();
    EXPECT_EQ(currentNumber(), 0);
    playAndWin();
    seconds(1.5 + 6.8 + 0.1);
    EXPECT_EQ(saved(SavedKeys::completedBuildings), 1);
    EXPECT_FALSE(gm->worldMode());
    ASSERT_TRUE(gm->currentLevel);
    EXPECT_EQ(gm->currentLevel->gameObject().name(), "Level4");
    openWorld();
    untilPlay();
    EXPECT_EQ(currentNumber(), 0);

    // Two available and none completed: back to the browser, on building 1.
    fresh();
    startAt(250, 0);
    openWorld();
    untilPlay();
    playAndWin();
    seconds(1.5 + 6.8 + 0.1);
    ASSERT_NE(browser(), nullptr);
    EXPECT_TRUE(gm->worldMode());
    untilPlay();
    EXPECT_EQ(currentNumber(), 1);
}

TEST_F(WorldCycle, CutsceneEndChoosesByTheSavedCounts) {
    struct Case {
        int completed, available;
        bool browser;
    };
    for (Case c : {Case{2, 1, false}, Case{1, 1, true}, Case{0, 0, true}, Case{5, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.completed) + " completed, " + std::to_string(c.available) + " available");
        fresh();
        startAt(300);
        openWorld();
        PreferenceStore::SetInt(SavedKeys::completedBuildings, c.completed);
        PreferenceStore::SetInt(SavedKeys::availableBuildings, c.available);
        SceneObject* tmpl = engine->LoadTemplate("WorldCutscene_0");
        ASSERT_NE(tmpl, nullptr);
        gm->StartCustomLevel(tmpl, true);
        frames(1);
        ASSERT_NE(cutscene(), nullptr);
        cutscene()->EndLevel();
        frames(1);
        EXPECT_EQ(browser() != nullptr, c.browser);
        EXPECT_EQ(gm->worldMode(), c.browser);
    }
}

}  // namespace

namespace {

TEST_F(WorldCycle, ACutsceneWithoutCamerasSaysSoAndMovesOn) {
    startAt(300);
    openWorld();
    SceneObject* tmpl = engine->LoadTemplate("WorldCutscene_2");
    ASSERT_NE(tmpl, nullptr);
    gm->StartCustomLevel(tmpl, true);
    ASSERT_NE(cutscene(), nullptr);
    cutscene()->otherCameras.clear();  // before its set-up
    frames(2);
    EXPECT_EQ(logged("the cutscene has no cameras"), 1);
    EXPECT_NE(browser(), nullptr);  // 0 completed, 3 available: back to the browser
}

}  // namespace
