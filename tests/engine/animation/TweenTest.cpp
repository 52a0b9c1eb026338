/*
 * Runs tweens inside an engine stepped at 60 frames a second and checks the values their callbacks
 * receive, when they complete and what stops them. A tween is tied to the object it is made for
 * and advances with the engine's frames, while the returned handle can change or cancel it. Many
 * callbacks write to test locals by reference, so such a tween must not be stepped after those
 * locals are gone.
 */
#include <gtest/gtest.h>

#include "engine/animation/Tween.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Starts a tween from its first Update, as game code does.
class TweenStarter : public Component {
public:
    // Makes the tween once, inside a frame's update, and keeps the frame number to compare with
    // that of the first callback.
    void Update() override {
        if (started) return;
        started = true;
        Tween::Value(&gameObject(), 3.f, 4.f, 1.f, [this](float v) { seen.push_back({Time::frameCount(), v}); });
        startFrame = Time::frameCount();
    }
    bool started = false;
    long startFrame = -1;
    std::vector<std::pair<long, float>> seen;
};

class TweenTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        owner = make("Browser");
    }
    SceneObject* owner = nullptr;
};

TEST_F(TweenTest, ValuesAtChosenTimesFollowTheEase) {
    struct Case {
        Ease ease;
        int frame;    // frames after the tween was made (60 a second)
        float value;  // 0 -> 10 over 2 s
    } cases[] = {
        {Ease::Linear, 1, 1.f / 12},  {Ease::Linear, 30, 2.5f}, {Ease::Linear, 60, 5},
        {Ease::Linear, 120, 10},   {Ease::InQuad, 60, 2.5f}, {Ease::OutQuad, 60, 7.5f},
        {Ease::InOutQuad, 30, 1.25f},
    };
    // Progress is frame / 60 over 2 s, so frame 1 gives 10 / 120 = 1/12. At frame 60 it is 0.5,
    // where InQuad gives 0.25 * 10 = 2.5 and OutQuad 7.5; InOutQuad at 0.25 gives 2 * 0.0625 * 10
    // = 1.25.
    for (auto& k : cases) {
        float seen = -1;
        Tween::Value(owner, 0.f, 10.f, 2.f, [&](float v) { seen = v; }).setEase(k.ease);
        frames(k.frame);
        EXPECT_NEAR(seen, k.value, 1e-3) << enumName(k.ease) << " at frame " << k.frame;
        // The callback refers to this pass's seen, so the tween has to end before the variable
        // does.
        Tween::CancelAll(owner);
    }
}

TEST_F(TweenTest, ATweenMadeInUpdateReportsItsStartValueThatFrame) {
    auto* s = owner->AddComponent<TweenStarter>();
    frames(31);
    ASSERT_GE(s->seen.size(), 31u);
    EXPECT_EQ(s->seen[0], (std::pair<long, float>{s->startFrame, 3.f}));
    // The first value belongs to time 0, so index 30 is 0.5 s in: 3 + 0.5 = 3.5.
    EXPECT_NEAR(s->seen[30].second, 3.5f, 1e-4);
}

TEST_F(TweenTest, EndsExactlyOnItsEndValueThenCompletesOnce) {
    std::vector<Vec3> seen;
    int done = 0;
    Tween t = Tween::Value(owner, Vec3(0), Vec3(1, 2, 3), 0.5f, [&](Vec3 v) { seen.push_back(v); })
                  .setEase(Ease::OutBack)
                  .setOnComplete([&] { ++done; });
    frames(40);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(seen.size(), 30u);  // one value a frame
    // OutBack overshoots before it settles, so the last call has to land on the end value exactly.
    EXPECT_EQ(seen.back(), Vec3(1, 2, 3));
    EXPECT_EQ(Tween::count(), 0);
}

TEST_F(TweenTest, DestroyingTheObjectKillsItsTweensWithoutFurtherCalls) {
    int updates = 0, done = 0;
    auto* other = make("Other");
    Tween::Value(owner, 0.f, 1.f, 2.f, [&](float) { ++updates; }).setOnComplete([&] { ++done; });
    Tween keep = Tween::Value(other, 0.f, 1.f, 2.f, nullptr);
    frames(10);
    EXPECT_TRUE(Tween::IsTweening(owner));
    int before = updates;
    Destroy(owner);
    // 200 frames exceed the 120 of a 2 s tween, so one left alive would have updated and completed
    // by now.
    frames(200);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(Tween::IsTweening(other));  // ran to its end
    EXPECT_FALSE(keep.isRunning());
}

TEST_F(TweenTest, CancelStopsOneTweenOptionallyWithItsCompletion) {
    int a = 0, b = 0;
    Tween ta = Tween::Value(owner, 0.f, 1.f, 1.f, nullptr).setOnComplete([&] { ++a; });
    Tween tb = Tween::Value(owner, 0.f, 1.f, 1.f, nullptr).setOnComplete([&] { ++b; });
    frames(5);
    ta.cancel();
    Tween::Cancel(tb, true);
    frames(100);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(ta.isRunning());
    ta.setEase(Ease::OutBounce);  // a finished handle ignores calls
}

TEST_F(TweenTest, GameTimeTweensFreezeWithTheTimeScaleAndRealTimeOnesDoNot) {
    float game = -1, real = -1;
    Tween::Value(owner, 0.f, 1.f, 1.f, [&](float v) { game = v; });
    Tween::Value(owner, 0.f, 1.f, 1.f, [&](float v) { real = v; }).setIgnoreTimeScale();
    Time::setTimeScale(0);
    frames(30);
    // 0 rather than the initial -1: the callback still runs, with the start value, while game time
    // stands still.
    EXPECT_FLOAT_EQ(game, 0);
    EXPECT_NEAR(real, 0.5f, 1e-3);
    Time::setTimeScale(1);
}

TEST_F(TweenTest, CallbacksMayStartAndCancelTweens) {
    std::vector<float> chain;
    Tween::Value(owner, 0.f, 1.f, 0.1f, nullptr).setOnComplete([&] {
        Tween::Value(owner, 5.f, 6.f, 0.1f, [&](float v) { chain.push_back(v); });
    });
    Tween victim;
    // victim is captured by reference and assigned below, so on the first frame this callback
    // already cancels a tween made after its own.
    Tween::Value(owner, 0.f, 1.f, 1.f, [&](float) { victim.cancel(); });
    victim = Tween::Value(owner, 0.f, 1.f, 1.f, nullptr);
    frames(30);
    ASSERT_FALSE(chain.empty());
    EXPECT_FLOAT_EQ(chain.front(), 5);
    EXPECT_FLOAT_EQ(chain.back(), 6);
    EXPECT_FALSE(victim.isRunning());
}

TEST_F(TweenTest, DelaysAndPingPongLoops) {
    std::vector<float> seen;
    // The delay takes 30 frames and the two 0.5 s passes another 60, so frame 100 lies past the
    // end.
    Tween::Value(owner, 0.f, 1.f, 0.5f, [&](float v) { seen.push_back(v); }).setDelay(0.5f).setLoops(2, true);
    frames(29);
    EXPECT_TRUE(seen.empty());  // still waiting
    frames(71);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(*std::max_element(seen.begin(), seen.end()), 1, 1e-6);
    EXPECT_FLOAT_EQ(seen.back(), 0);  // the second pass runs back
}

}  // namespace
