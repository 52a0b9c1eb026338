// The game clock has one owner: holds taken and dropped in any order end
// at the game's own scale, slow motion composes with it.
#include <algorithm>
#include <numeric>

#include "engine/core/ClockHolds.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::ClockHolds;

class ClockHoldsTest : public testing_support::EngineFixture {};

TEST_F(ClockHoldsTest, EveryOrderOfOpeningAndClosingEndsAtTheGamesOwnScale) {
    // Dialog, ad, pause panel, taken in order and dropped in each of the 6 orders.
    std::vector<int> order{0, 1, 2};
    do {
        ClockHolds& clock = ClockHolds::of(*engine);
        engine->setTimeScale(0.5f);  // the game's own scale: a slow moment
        ClockHolds::Hold holds[3] = {clock.hold("dialog"), clock.hold("ad"), clock.hold("pause")};
        EXPECT_EQ(engine->timeScale(), 0.f);
        for (size_t i = 0; i < order.size(); ++i) {
            holds[order[i]].release();
            EXPECT_EQ(engine->timeScale(), i + 1 < order.size() ? 0.f : 0.5f) << "after dropping " << i + 1;
        }
        holds[order[0]].release();  // twice: nothing more
        EXPECT_EQ(engine->timeScale(), 0.5f);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ClockHoldsTest, TheGameSetsItsScaleUnderAHoldAndGetsItBackAfter) {
    ClockHolds& clock = ClockHolds::of(*engine);
    ClockHolds::Hold ad = clock.hold("ad");
    engine::Time::setTimeScale(1.f);  // a menu closing sets the game's scale while the ad is open
    EXPECT_EQ(engine::Time::timeScale(), 0.f) << "the ad still holds";
    EXPECT_EQ(clock.gameScale(), 1.f);
    EXPECT_EQ(clock.reasons(), std::vector<std::string>{"ad"});
    ad.release();
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(ClockHoldsTest, SlowMotionComposesWithTheScaleAndAStopWins) {
    struct Case {
        const char* what;
        float gameScale;
        std::vector<float> factors;
        float expected;
    };
    for (const Case& c : {Case{"a hit", 1, {0.2f}, 0.2f}, Case{"a hit in a slow game", 0.5f, {0.2f}, 0.1f},
                          Case{"two hits: the slower", 1, {0.2f, 0.5f}, 0.2f}, Case{"a hit under a dialog", 1, {0.2f, 0}, 0},
                          Case{"nothing held", 0.75f, {}, 0.75f}}) {
        SCOPED_TRACE(c.what);
        ClockHolds& clock = ClockHolds::of(*engine);
        clock.setGameScale(c.gameScale);
        std::vector<ClockHolds::Hold> holds;
        for (float f : c.factors) holds.push_back(clock.hold("h", f));
        EXPECT_FLOAT_EQ(engine->timeScale(), c.expected);
        EXPECT_EQ(clock.stopped(), c.expected == 0);
        holds.clear();
        EXPECT_FLOAT_EQ(engine->timeScale(), c.gameScale);
    }
}

TEST_F(ClockHoldsTest, AHoldThatOutlivesItsEngineDropsNothing) {
    ClockHolds::Hold h = ClockHolds::of(*engine).hold("dialog");
    engine.reset();
    h.release();  // no engine to write to: nothing happens
    EXPECT_FALSE(h);
}

}  // namespace
