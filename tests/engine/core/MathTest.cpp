#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

TEST(Math, EulerRoundTrip) {
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 90, 0), Vec3(45, 0, 0), Vec3(350, 180, 5)}) {
        Quat q = Mathf::Euler(e);
        Quat back = Mathf::Euler(Mathf::EulerAngles(q));
        EXPECT_LT(Mathf::Angle(q, back), 0.1f) << e.x << "," << e.y << "," << e.z;
    }
    Quat look = Mathf::LookRotation(Vec3(1, 0, 0));
    Vec3 f = look * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);
}

TEST(Random, SameSeedSameDraws) {
    Random::InitState(7);
    int a = Random::Range(0, 1000);
    float b = Random::Range(0.f, 1.f);
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 1000), a);
    EXPECT_EQ(Random::Range(0.f, 1.f), b);
    EXPECT_EQ(Random::Range(5, 5), 5);
}

using Hierarchy = testing_support::EngineFixture;
TEST_F(Hierarchy, WorldPoseFollowsParentAndReparentKeepsWorldPose) {
    SceneObject* p = make("P");
    SceneObject* c = make("C", &p->transform());
    p->transform().setPosition({1, 0, 0});
    p->transform().setLocalScale(Vec3(2));
    c->transform().setLocalPosition({0, 1, 0});
    EXPECT_EQ(c->transform().position(), Vec3(1, 2, 0));
    c->transform().SetParent(nullptr);
    EXPECT_EQ(c->transform().position(), Vec3(1, 2, 0));
    EXPECT_EQ(c->transform().localScale(), Vec3(2));
    EXPECT_EQ(p->transform().childCount(), 0);
}
