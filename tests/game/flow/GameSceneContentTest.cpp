// The shipped game scene and levels: the manager's wiring, and each level's
// enemy count matching the opponents it holds (a level whose count is too
// high can never end; one too low ends with opponents standing).
#include <gtest/gtest.h>

#include "engine/Prelude.h"
#include "engine/audio/AudioService.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/OpponentReachCheck.h"
#include "game/flow/PausePanel.h"
#include "game/opponents/OpponentScript.h"
#include "game/unlockables/WeaponData.h"
#include "tests/support/EngineFixture.h"

namespace {

class ShippedGame : public testing_support::EngineFixture {
protected:
    EngineConfig config() override { return shippedContent(); }
    void SetUp() override {
        EngineFixture::SetUp();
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
    // Without the plug-in scene the declared remote defaults hold, silently.
    EXPECT_TRUE(errors.empty()) << errors.front();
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

// The HUD's tap targets at 9:16 and at a tall phone's 9:19.5, everything
// that can show on level 1 and past level 20 at once: no two overlap, and
// the middle of each edge (where the debug taps were) is left to the arm.
TEST_F(ShippedGame, HudTapTargetsNeverOverlapAndLeaveTheEdgesToTheArm) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    SceneObject* canvas = engine->FindObject("Canvas");
    const char* targets[] = {"Tutorial", "SkipBtn", "RestartBtn", "MainMenu/WorldBtn", "MainMenu/ThemeSlider",
                             "MainMenu/ThemeSlider/Icon", "DebugHotspotLeft", "DebugHotspotRight"};
    for (const char* t : targets) canvas->Find(t)->SetActive(true);
    for (Vec2 size : {Vec2(1080, 1920), Vec2(1080, 2340), Vec2(540, 960)}) {
        Screen::set(int(size.x), int(size.y));
        engine->service<UiSystem>().layout();
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        std::vector<Vec4> rects;
        for (const char* t : targets) {
            Vec4 r = canvas->Find(t)->GetComponent<RectTransform>()->screenRect();
            EXPECT_GE(r.x, 0) << t;
            EXPECT_LE(r.x + r.z, size.x + 0.5f) << t;
            EXPECT_GE(r.y, 0) << t;
            EXPECT_LE(r.y + r.w, size.y + 0.5f) << t;
            rects.push_back(r);
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                if (std::string(targets[j]).rfind(std::string(targets[i]) + "/", 0) == 0) continue;  // a child
                const Vec4 &a = rects[i], &b = rects[j];
                bool overlap = a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
                EXPECT_FALSE(overlap) << targets[i] << " and " << targets[j];
            }
        for (float x : {2.f, size.x - 2}) EXPECT_EQ(engine->service<UiSystem>().raycast({x, size.y / 2}), nullptr) << "an edge at x " << x;
    }
    Screen::set(1080, 1920);
}

// Escape opens the pause panel over a frozen game; its buttons resume or
// quit (as a SIGTERM does: the run's loop ends and quit callbacks run).
TEST_F(ShippedGame, EscapePausesAndThePanelResumesOrQuits) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    SceneObject* panel = engine->FindObject("Canvas")->Find("PausePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    Time::setTimeScale(0.25f);  // a hit's slow motion in progress
    InputFeed::keyDown(KeyCode::Escape);
    frames(1);
    InputFeed::keyUp(KeyCode::Escape);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.f);
    double t = Time::time();
    frames(30);
    EXPECT_EQ(Time::time(), t) << "the game is frozen";
    panel->Find("Box/ResumeBtn")->GetComponent<Button>()->Press();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.25f) << "play goes on as it stopped";
    EXPECT_FALSE(engine->quitRequested());
    InputFeed::keyDown(KeyCode::Escape);
    frames(1);
    InputFeed::keyUp(KeyCode::Escape);
    panel->Find("Box/QuitBtn")->GetComponent<Button>()->Press();
    EXPECT_TRUE(engine->quitRequested());
}

// Visible buttons click; the invisible debug taps stay silent.
TEST_F(ShippedGame, ButtonsClickAndHiddenTapsStaySilent) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    auto& mixer = engine->service<AudioService>().mixer();
    SceneObject* canvas = engine->FindObject("Canvas");
    size_t before = mixer.voiceCount();
    canvas->Find("DebugHotspotLeft")->GetComponent<Button>()->Press();
    EXPECT_EQ(mixer.voiceCount(), before);
    canvas->Find("RestartBtn")->GetComponent<Button>()->Press();
    EXPECT_EQ(mixer.voiceCount(), before + 1) << "the click";
}

// The tutorial hand pulses on level 1 instead of sitting still.
TEST_F(ShippedGame, TutorialHandPulses) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    SceneObject* hand = engine->FindObject("Canvas")->Find("Tutorial/Hand");
    ASSERT_NE(hand, nullptr);
    float least = 10, most = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        least = std::min(least, hand->transform().localScale().x);
        most = std::max(most, hand->transform().localScale().x);
    }
    EXPECT_NEAR(least, 1.f, 0.02f);
    EXPECT_GT(most, 1.05f) << "a second holds a full pulse";
}

// Opponents standing side by side at one height start at least a metre
// apart, so their arms do not clip into each other before the first strike.
TEST_F(ShippedGame, CrowdedLevelsSpawnOpponentsApart) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(1);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    for (const TemplateRef& t : gm->levels) {
        ASSERT_TRUE(t) << t.name;
        auto opponents = t.get()->GetComponentsInChildren<OpponentScript>(true);
        for (size_t i = 0; i < opponents.size(); ++i)
            for (size_t j = i + 1; j < opponents.size(); ++j) {
                Vec3 a = opponents[i]->transform().position(), b = opponents[j]->transform().position();
                if (std::fabs(a.y - b.y) > 0.5f) continue;  // one above the other's head height: no contact
                EXPECT_GE(glm::length(Vec2(a.x - b.x, a.z - b.z)), 1.0f)
                    << t.name << ": " << opponents[i]->gameObject().name() << " and " << opponents[j]->gameObject().name();
            }
    }
}

// The shortest arm of the catalogue reaches every opponent of every level.
TEST_F(ShippedGame, EveryOpponentStandsWithinTheShortestArm) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(1);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    EXPECT_GT(OpponentReachCheck::shortestReach(*gm), 10);
    for (auto& m : OpponentReachCheck::misses(*gm))
        ADD_FAILURE() << m.level << ": " << m.opponent << " at " << m.distance << " m, reach " << m.reach;
}

}  // namespace
