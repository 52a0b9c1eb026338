/*
 * Checks rays and debug shapes against three boxes in a row along z: a dynamic one, a trigger and
 * a static one, each on a layer of its own. Rays start at the origin unless a test says otherwise,
 * so the expected distances are simply the z of the near faces: 4.5, 7.25 and 9.5. Most tests
 * query without stepping first, so what they see must come from the objects as they stand and not
 * from the last step.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {

class QueriesTest : public PhysicsFixture {
protected:
    // The base set-up comes first because the builders need the engine it makes.
    void SetUp() override {
        PhysicsFixture::SetUp();
        near_ = box("Near", {0, 0, 5});  // layer 0, dynamic
        // Without this the box would drop out of the rays' way in tests that step.
        rb(near_)->setUseGravity(false);
        far_ = make("Far");                // layer 6, static
        far_->transform().setPosition({0, 0, 10});
        far_->AddComponent<BoxCollider>();
        far_->setLayer(6);
        zone_ = make("Zone");              // layer 3, a trigger between them
        zone_->transform().setPosition({0, 0, 7.5f});
        auto* t = zone_->AddComponent<BoxCollider>();
        t->setIsTrigger(true);
        t->setSize({1, 1, 0.5f});
        zone_->setLayer(3);
    }
    SceneObject *near_, *far_, *zone_;
};

TEST_F(QueriesTest, RaycastsRespectMaskAndDistance) {
    // Masks hold one bit per layer: ~0 is every layer, ~1 all but layer 0 and so without Near, 1
    // << 6 Far alone, and 0 nothing. The limits 4.4 and 9.4 end just short of the faces at 4.5 and
    // 9.5.
    struct Case {
        int mask;
        float maxDistance;
        QueryTriggerInteraction triggers;
        const char* expected;  // nullptr: no hit
        float distance;
    } cases[] = {
        {~0, 100, QueryTriggerInteraction::UseGlobal, "Near", 4.5f},
        {1 << 6, 100, QueryTriggerInteraction::UseGlobal, "Far", 9.5f},
        {~1, 100, QueryTriggerInteraction::UseGlobal, "Zone", 7.25f},      // triggers are hit by default
        {~1, 100, QueryTriggerInteraction::Ignore, "Far", 9.5f},
        {~0, 4.4f, QueryTriggerInteraction::UseGlobal, nullptr, 0},
        {1 << 6, 9.4f, QueryTriggerInteraction::UseGlobal, nullptr, 0},
        {1 << 6, Physics::Infinity, QueryTriggerInteraction::UseGlobal, "Far", 9.5f},
        {0, 100, QueryTriggerInteraction::UseGlobal, nullptr, 0},
    };
    for (auto& c : cases) {
        RaycastHit hit;
        // The direction has length 2 on purpose: distances must still come back in metres, 4.5 and
        // not 2.25.
        bool got = Physics::Raycast(Vec3(0), Vec3(0, 0, 2), hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(got, c.expected != nullptr) << c.mask << " " << c.maxDistance;
        // After a miss there is no hit to compare.
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray runs along z from the origin, so the z of the point and the distance are the
        // same number.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    }
}

TEST_F(QueriesTest, HitsNameTheBodyAndTheTransform) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.rigidbody.get(), rb(near_));
    EXPECT_EQ(hit.transform.get(), &near_->transform());
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, 1 << 6));
    // The same hit was filled by the ray above with Near's body; a static collider has none, so
    // the old one must be cleared.
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_EQ(hit.transform.get(), &far_->transform());
}

TEST_F(QueriesTest, RaycastAllSortsEveryHitNearestFirst) {
    auto hits = Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 100, ~0);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "Near");
    EXPECT_EQ(hits[1].collider->gameObject().name(), "Zone");
    EXPECT_EQ(hits[2].collider->gameObject().name(), "Far");
    // A limit of 8 takes in the faces at 4.5 and 7.25 and leaves out the one at 9.5.
    EXPECT_EQ(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 8, ~0).size(), 2u);
}

TEST_F(QueriesTest, RaysSeeObjectsMovedSinceTheLastStepAndIgnoreDisabledOnes) {
    steps(1);
    // No step follows the move, yet the ray must meet the near face at its new place, 2 - 0.5 =
    // 1.5.
    near_->transform().setPosition({0, 0, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    near_->GetComponent<BoxCollider>()->setEnabled(false);
    // Triggers are ignored so that the zone does not stop the ray before it gets to Far.
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, ~0, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Far");
    far_->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, ~0, QueryTriggerInteraction::Ignore));
}

// Moved bodies get their broadphase bounds late (the step recomputes them
// anyway): rays between a move and the next step must still find them.
TEST_F(QueriesTest, RaysFindBodiesWhereTheirTransformsMovedThem) {
    // A kinematic body stays where its transform puts it, so each pose below is the test's own.
    rb(near_)->setIsKinematic(true);
    steps(2);
    for (float x : {3.f, -4.f}) {
        near_->transform().setPosition({x, 0, 5});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vec3(x, 0, 0), Vec3(0, 0, 1), hit, 100, ~0, QueryTriggerInteraction::Ignore)) << x;
        EXPECT_EQ(hit.collider->gameObject().name(), "Near");
        // Looks along the old line: Near's face was 4.5 away there and Far's is 9.5, beyond the
        // limit of 6, so a hit could just come from bounds left behind.
        EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 6, ~0, QueryTriggerInteraction::Ignore)) << x;
        // The same ray is cast again after a step, so the late bounds and the recomputed ones must
        // agree.
        steps(1);
        ASSERT_TRUE(Physics::Raycast(Vec3(x, 0, 0), Vec3(0, 0, 1), hit, 100, ~0, QueryTriggerInteraction::Ignore)) << x;
        EXPECT_EQ(hit.collider->gameObject().name(), "Near");
    }
}

TEST_F(QueriesTest, ACompoundChildIsReportedAsItsOwnCollider) {
    SceneObject* root = box("Root", {5, 0, 0});
    rb(root)->setUseGravity(false);
    SceneObject* arm = make("RootArm", &root->transform());
    arm->transform().setLocalPosition({0, 0, 2});
    arm->AddComponent<SphereCollider>()->setRadius(0.5f);
    RaycastHit hit;
    // Comes down at z 2, clear of the root's box, which ends at 0.5. From y 5 to the top of the
    // sphere at 0.5 is 4.5.
    ASSERT_TRUE(Physics::Raycast({5, 5, 2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "RootArm");
    // The arm has no Rigidbody of its own, so its collider belongs to the root's body.
    EXPECT_EQ(hit.rigidbody.get(), rb(root));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(QueriesTest, DebugShapesListEveryCollider) {
    auto shapes = world->DebugShapes();
    ASSERT_EQ(shapes.size(), 3u);
    int triggers = 0, statics = 0, dynamics = 0;
    for (auto& s : shapes) {
        // Each comparison adds 0 or 1. With three shapes and one counted in each state, no
        // collider is listed twice or left out.
        triggers += s.state == PhysicsDebugShape::State::Trigger;
        statics += s.state == PhysicsDebugShape::State::Static;
        dynamics += s.state == PhysicsDebugShape::State::Dynamic;
    }
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(statics, 1);
    EXPECT_EQ(dynamics, 1);
}

}  // namespace physics_test
