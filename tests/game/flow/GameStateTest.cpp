// The game's state that outlives a scene belongs to its engine: a new
// engine starts from the launch values, and two engines never share it.
#include <gtest/gtest.h>

#include "game/combat/ArmController.h"
#include "game/flow/GameManager.h"
#include "game/opponents/OpponentScript.h"
#include "game/unlockables/PluginCallbackManager.h"

namespace {
void payout() {}
}  // namespace

TEST(GameState, EachEngineHasItsOwnFromTheLaunchValues) {
    auto first = std::make_unique<engine::Engine>();
    GameManager::streak = 9;
    ArmController::retractAll = true;
    OpponentScript::lookAtDead = true;
    PluginCallbackManager::reward = &payout;
    {
        engine::Engine second;  // current while it lives
        EXPECT_EQ(GameManager::streak, 1);
        EXPECT_FALSE(ArmController::retractAll);
        EXPECT_FALSE(OpponentScript::lookAtDead);
        EXPECT_FALSE(PluginCallbackManager::reward);
        EXPECT_FALSE(GameManager::instance);
        GameManager::streak = 2;
        first->makeCurrent();
        EXPECT_EQ(GameManager::streak, 9);
        second.makeCurrent();
        EXPECT_EQ(GameManager::streak, 2);
    }
    EXPECT_EQ(GameManager::streak, 9) << "the first engine is current again";
    EXPECT_EQ(PluginCallbackManager::reward, &payout);
    first.reset();
    engine::Engine third;
    EXPECT_EQ(GameManager::streak, 1) << "a new engine starts as at a launch";
}
