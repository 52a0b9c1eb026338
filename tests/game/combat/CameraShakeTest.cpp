// The camera shake: slow motion for its duration, then the set-up pose.
#include <gtest/gtest.h>

#include "tests/game/combat/CombatFixture.h"

using namespace combat_test;

namespace {

struct ShakeRunner : Component {};

class Shake : public CombatFixture {};

}  // namespace

TEST_F(Shake, SlowsTimeForItsDurationThenRestoresTheSetUpPose) {
    auto* runner = make("Runner")->AddComponent<ShakeRunner>();
    Quat setUp = camObj->transform().localRotation();
    // Turned since set-up: the shake still ends at the set-up rotation.
    camObj->transform().setLocalRotation(Mathf::Euler({0, 10, 0}));
    runner->StartCoroutine(shake->Shake(0.2f, 0.3f));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
    double realStart = Time::unscaledTime();
    bool moved = false;
    int n = runUntil([&] {
        moved = moved || camObj->transform().localRotation() != Mathf::Euler({0, 10, 0});
        return Time::timeScale() == 1.f;
    });
    ASSERT_GT(n, 0);
    EXPECT_TRUE(moved);
    // 0.2 s of game time at a fifth of the speed: 1 s of real time (the
    // last step and the restoring frame add up to two frames).
    EXPECT_NEAR(Time::unscaledTime() - realStart, 1.0, 0.05);
    EXPECT_EQ(camObj->transform().localRotation(), setUp);
}

TEST_F(Shake, CutShortByItsRunnerStillEndsTheSlowMotion) {
    Quat setUp = camObj->transform().localRotation();
    for (bool destroy : {true, false}) {
        auto* runnerObj = make("Runner");
        auto* runner = runnerObj->AddComponent<ShakeRunner>();
        runner->StartCoroutine(shake->Shake(0.2f, 0.3f));
        frames(5);
        ASSERT_FLOAT_EQ(Time::timeScale(), 0.2f);
        if (destroy) Destroy(runnerObj);
        else runnerObj->SetActive(false);
        frames(2);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.f) << (destroy ? "destroyed" : "deactivated");
        EXPECT_EQ(camObj->transform().localRotation(), setUp);
    }
}

TEST_F(Shake, CameraGoneMidShakeStillEndsTheSlowMotion) {
    auto* runner = make("Runner")->AddComponent<ShakeRunner>();
    runner->StartCoroutine(shake->Shake(0.2f, 0.3f));
    frames(5);
    Destroy(camObj);
    frames(3);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
}
