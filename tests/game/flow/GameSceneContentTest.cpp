// The shipped game scene and levels: the manager's wiring, and each level's
// enemy count matching the opponents it holds (a level whose count is too
// high can never end; one too low ends with opponents standing).
#include <gtest/gtest.h>

#include "engine/Prelude.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/opponents/OpponentScript.h"
#include "game/unlockables/WeaponData.h"
#include "tests/support/EngineFixture.h"

namespace {

class ShippedGame : public testing_support::EngineFixture {
protected:
    EngineConfig config() override { return shippedContent(); }
    void SetUp() override {
        EngineFixture::SetUp();
        GameManager::streak = 1;
        Log::onMessage().add(this, [this](const std::string& m, LogKind k) {
            if (k == LogKind::Error) errors.push_back(m);
        });
    }
    void TearDown() override {
        Log::onMessage().removeAll(this);
        EngineFixture::TearDown();
    }
    std::vector<std::string> errors;
};

TEST_F(ShippedGame, SceneStartsLevelOneWithTheSavedWeapon) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    EXPECT_GE(gm->levels.size(), 12u);
    EXPECT_GE(gm->punchesVariations.size(), 9u);
    EXPECT_EQ(gm->skyboxes.size(), 8u);  // one per theme
    ASSERT_TRUE(gm->currentLevel);
    EXPECT_EQ(gm->currentLevel->gameObject().name(), "Level1");
    EXPECT_EQ(gm->currentLevelNo->text, "Level: 1");
    EXPECT_TRUE(gm->tutorialObj->activeSelf());
    ASSERT_TRUE(gm->ground);
    EXPECT_TRUE(gm->ground->CompareTag("Ground"));
    ASSERT_TRUE(gm->currentPunch);
    EXPECT_NE(gm->currentPunch->GetComponent<WeaponData>(), nullptr);
    EXPECT_TRUE(gm->lookTarget);
    ASSERT_TRUE(gm->playerCamera);
    EXPECT_NE(gm->playerCamera->GetComponent<Camera>(), nullptr);
    // Without the plug-in scene the remote defaults stand in: one error.
    EXPECT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.front());
}

TEST_F(ShippedGame, EveryLevelCountsTheOpponentsItHolds) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(1);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    std::vector<TemplateRef> all = gm->levels;
    all.push_back(gm->previewLevelObj);
    int most = 0, least = 100;
    for (const TemplateRef& t : all) {
        ASSERT_TRUE(t) << t.name;
        auto* lm = t.get()->GetComponent<LevelManager>();
        ASSERT_NE(lm, nullptr) << t.name;
        int opponents = int(t.get()->GetComponentsInChildren<OpponentScript>(true).size());
        EXPECT_EQ(lm->totalEnemies, opponents) << t.name;
        most = std::max(most, opponents);
        least = std::min(least, opponents);
    }
    EXPECT_EQ(least, 1);
    EXPECT_EQ(most, 8);
}

TEST_F(ShippedGame, HiddenCornersOpenTheDebugPanelAndItsButtonsJump) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    auto press = [&](const char* path) {
        SceneObject* o = engine->FindObject("Canvas")->Find(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<Button>()->Press();
    };
    EXPECT_FALSE(gm->DebugMenu->activeSelf());
    press("DebugHotspotLeft");
    press("DebugHotspotLeft");
    press("DebugHotspotRight");
    EXPECT_TRUE(gm->isDebug);
    ASSERT_TRUE(gm->DebugMenu->activeSelf());
    press("DebugMenu/Level10");
    frames(1);
    EXPECT_EQ(gm->currentLevelNo->text, "Level: 10");
    EXPECT_EQ(gm->currentLevel->gameObject().name(), "Level10");
    press("RestartBtn");
    frames(1);
    EXPECT_EQ(gm->currentLevel->gameObject().name(), "Level10");
    EXPECT_EQ(int(FindObjectsOfType<LevelManager>().size()), 1);
}

}  // namespace
