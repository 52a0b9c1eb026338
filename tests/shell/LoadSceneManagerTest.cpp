/*
 * Loads a small splash scene whose loader names another scene and checks when the switch happens.
 * The delay counts game time, so a stopped clock holds it back however much real time passes.
 */
#include <fstream>

#include "shell/LoadSceneManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;
using testing_support::TempDir;

class LoadSceneManagerTest : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        std::filesystem::create_directories(dir.path / "scenes");
        std::ofstream(dir.path / "scenes" / "Splash.json") << R"({"name": "Splash", "objects": [
            {"name": "Loader", "components": [{"type": "LoadSceneManager", "delay": 2, "sceneName": "Game"}]}]})";
        // Board exists in this scene alone, so finding it proves that the objects were loaded and
        // not just the name changed.
        std::ofstream(dir.path / "scenes" / "Game.json") << R"({"name": "Game", "objects": [{"name": "Board"}]})";
        engine::EngineConfig c;
        c.contentDir = dir.str();
        return c;
    }
    TempDir dir;
};

TEST_F(LoadSceneManagerTest, LoadsTheNamedSceneAfterItsDelayOfGameTime) {
    ASSERT_TRUE(engine->LoadSceneNow("Splash"));
    while (engine->gameTime() < 1.95) frames(1);
    // The loop stops just short of the 2 s delay; the ten frames below carry the clock past it.
    EXPECT_EQ(engine->activeScene().name(), "Splash");
    frames(10);
    EXPECT_EQ(engine->activeScene().name(), "Game");
    EXPECT_NE(engine->FindObject("Board"), nullptr);
}

TEST_F(LoadSceneManagerTest, AFrozenGameClockHoldsTheLoad) {
    ASSERT_TRUE(engine->LoadSceneNow("Splash"));
    frames(1);
    engine->setTimeScale(0);
    // Five times the delay in real time, with the game clock standing still.
    seconds(10);
    EXPECT_EQ(engine->activeScene().name(), "Splash");
    engine->setTimeScale(1);
    seconds(2.1);
    EXPECT_EQ(engine->activeScene().name(), "Game");
}

TEST_F(LoadSceneManagerTest, DefaultsAreThreeSecondsAndMainMenu) {
    LoadSceneManager m;
    EXPECT_FLOAT_EQ(m.delay, 3.f);
    EXPECT_EQ(m.sceneName, "MainMenu");
}

}  // namespace
