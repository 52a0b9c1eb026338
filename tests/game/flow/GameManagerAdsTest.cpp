// The game's side of the ad controller's hand-offs.
#include "tests/game/flow/GameFlowFixture.h"

namespace {

class GameManagerAds : public GameFlowFixture {};

TEST_F(GameManagerAds, AnInterstitialLeadShowsTheCongratulationText) {
    startGame(3);
    ASSERT_FALSE(gm->congratulationText->activeSelf());
    AdController::events(*engine).interstitialLeadMethod.raise();
    EXPECT_TRUE(gm->congratulationText->activeSelf());
}

}  // namespace
