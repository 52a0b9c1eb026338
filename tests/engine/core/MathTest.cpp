#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

TEST(Math, EulerRoundTrip) {
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 90, 0), Vec3(45, 0, 0), Vec3(350, 180, 5)}) {
        Quat q = Mathf::Euler(e);
        Quat back = Mathf::Euler(Mathf::EulerAngles(q));
        // Compares rotations, not angles, because different Euler triples can describe the same
        // rotation: 350 degrees equals -10.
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
    // The draws must repeat in the same order as above, integer first, since each one advances the
    // generator.
    EXPECT_EQ(Random::Range(0, 1000), a);
    EXPECT_EQ(Random::Range(0.f, 1.f), b);
    // An empty range gives its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

using Hierarchy = testing_support::EngineFixture;
TEST_F(Hierarchy, WorldPoseFollowsParentAndReparentKeepsWorldPose) {
    SceneObject* p = make("P");
    SceneObject* c = make("C", &p->transform());
    p->transform().setPosition({1, 0, 0});
    p->transform().setLocalScale(Vec3(2));
    c->transform().setLocalPosition({0, 1, 0});
    // The parent's position plus its scale times the local offset: (1,0,0) + 2 * (0,1,0) =
    // (1,2,0).
    EXPECT_EQ(c->transform().position(), Vec3(1, 2, 0));
    c->transform().SetParent(nullptr);
    EXPECT_EQ(c->transform().position(), Vec3(1, 2, 0));
    // Once detached, C carries the factor 2 it used to inherit, or its world size would change.
    EXPECT_EQ(c->transform().localScale(), Vec3(2));
    EXPECT_EQ(p->transform().childCount(), 0);
}

// Followers (physics, skinning) compare versions; a write to any ancestor
// must show in a descendant's version and pose, however the reads and
// writes interleave.
TEST_F(Hierarchy, VersionsAndCachedPosesFollowEveryAncestorWrite) {
    SceneObject* a = make("A");
    SceneObject* b = make("B", &a->transform());
    SceneObject* c = make("C", &b->transform());
    Transform& tc = c->transform();
    c->transform().setLocalPosition({0, 0, 1});

    uint64_t seen = tc.version();  // read the version only, not the pose
    a->transform().setLocalPosition({5, 0, 0});
    EXPECT_NE(tc.version(), seen);
    seen = tc.version();
    b->transform().setLocalRotation(Mathf::Euler({0, 90, 0}));  // a second write before any pose read
    EXPECT_NE(tc.version(), seen);
    EXPECT_NEAR(glm::distance(tc.position(), Vec3(6, 0, 0)), 0, 1e-5f);
    EXPECT_LT(Mathf::Angle(tc.rotation(), Mathf::Euler({0, 90, 0})), 0.01f);

    seen = tc.version();
    EXPECT_EQ(tc.version(), seen) << "no write, same version";
    tc.position();
    EXPECT_EQ(tc.version(), seen) << "reading does not count as a change";
    // Its own write, read at once, then an ancestor's after it.
    tc.setLocalPosition({0, 0, 2});
    EXPECT_NE(tc.version(), seen);
    seen = tc.version();
    a->transform().setLocalPosition({4, 0, 0});
    EXPECT_NE(tc.version(), seen);
    EXPECT_NEAR(glm::distance(tc.position(), Vec3(6, 0, 0)), 0, 1e-5f);
    tc.setLocalPosition({0, 0, 1});
    EXPECT_NEAR(glm::distance(tc.position(), Vec3(5, 0, 0)), 0, 1e-5f);
    seen = tc.version();

    // A new parent made before C: its older stamps must not leave C's cached pose standing.
    SceneObject* old = make("Old");
    old->transform().setLocalPosition({0, 3, 0});
    SceneObject* d = make("D");
    tc.SetParent(&d->transform(), false);
    old->transform().position();
    tc.SetParent(&old->transform(), false);
    EXPECT_NEAR(glm::distance(tc.position(), Vec3(0, 3, 1)), 0, 1e-5f);
    old->transform().setLocalScale(Vec3(2));
    EXPECT_NEAR(glm::distance(tc.position(), Vec3(0, 3, 2)), 0, 1e-5f);
    EXPECT_EQ(tc.lossyScale(), Vec3(2));
    EXPECT_NEAR(glm::distance(tc.InverseTransformPoint(Vec3(0, 3, 2)), Vec3(0)), 0, 1e-5f);
}
