#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {

class RigidbodyTest : public PhysicsFixture {};

TEST_F(RigidbodyTest, BoxDroppedOnFloorRestsAtItsHalfHeight) {
    floor();
    SceneObject* b = box("Box", {0, 3, 0}, {1, 0.6f, 1});
    steps(200);  // 4 s
    EXPECT_NEAR(b->transform().position().y, 0.3f, 0.02f);
    EXPECT_NEAR(glm::length(rb(b)->velocity()), 0.f, 0.05f);
    steps(150);
    EXPECT_TRUE(rb(b)->IsSleeping());
    EXPECT_NEAR(b->transform().position().y, 0.3f, 0.02f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirRule) {
    struct Case {
        ForceMode mode;
        float mass;
        Vec3 input;
        Vec3 expected;
    } cases[] = {
        {ForceMode::Force, 2, {10, 0, 0}, {10 * dt / 2, 0, 0}},
        {ForceMode::Acceleration, 2, {0, 0, 5}, {0, 0, 5 * dt}},
        {ForceMode::Impulse, 4, {0, 8, 0}, {0, 2, 0}},
        {ForceMode::VelocityChange, 4, {3, 0, 0}, {3, 0, 0}},
    };
    for (auto& c : cases) {
        SceneObject* o = box("Body", {0, 10, 0}, Vec3(1), c.mass);
        rb(o)->setUseGravity(false);
        steps(1);
        rb(o)->AddForce(c.input, c.mode);
        steps(1);
        Vec3 v = rb(o)->velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << int(c.mode);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << int(c.mode);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << int(c.mode);
        steps(1);  // a Force lasts one step only
        EXPECT_NEAR(glm::length(rb(o)->velocity() - v), 0.f, 1e-4f) << int(c.mode);
        engine->Destroy(o);
        engine->Step();
    }
}

TEST_F(RigidbodyTest, ForceWakesASleepingBodyAndKinematicBodiesIgnoreForces) {
    floor();
    SceneObject* b = box("Box", {0, 0.5f, 0});
    steps(150);
    ASSERT_TRUE(rb(b)->IsSleeping());
    rb(b)->AddForce({0, 0, 500});
    steps(1);
    EXPECT_FALSE(rb(b)->IsSleeping());
    EXPECT_GT(rb(b)->velocity().z, 1.f);

    SceneObject* k = box("Kinematic", {5, 2, 0}, Vec3(1), 1, true);
    rb(k)->AddForce({0, 0, 500}, ForceMode::Impulse);
    steps(10);
    EXPECT_NEAR(glm::distance(k->transform().position(), Vec3(5, 2, 0)), 0.f, 1e-5f);
}

TEST_F(RigidbodyTest, KinematicSwitchAtRunTime) {
    floor();
    SceneObject* b = box("Box", {0, 3, 0}, Vec3(1), 1, true);
    steps(20);
    EXPECT_FLOAT_EQ(b->transform().position().y, 3.f);
    rb(b)->setIsKinematic(false);
    rb(b)->AddForce({0, 0, 100});  // same frame as the switch: applies
    steps(20);
    EXPECT_LT(b->transform().position().y, 2.5f);
    EXPECT_GT(b->transform().position().z, 0.01f);
    rb(b)->setIsKinematic(true);
    Vec3 frozen = b->transform().position();
    steps(20);
    EXPECT_NEAR(glm::distance(b->transform().position(), frozen), 0.f, 1e-5f);
    // Back to dynamic once more: it falls to the floor.
    rb(b)->setIsKinematic(false);
    steps(200);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.03f);
}

TEST_F(RigidbodyTest, GravitySwitchAndDragPerSecond) {
    SceneObject* a = box("NoGravity", {0, 5, 0});
    rb(a)->setUseGravity(false);
    SceneObject* d = box("Dragged", {5, 5, 0});
    rb(d)->setUseGravity(false);
    rb(d)->setDrag(2);
    rb(d)->setAngularDrag(0);
    steps(1);
    rb(d)->setVelocity({10, 0, 0});
    steps(50);  // 1 s at 1 - 2 * 0.02 per step
    EXPECT_NEAR(a->transform().position().y, 5.f, 1e-5f);
    EXPECT_NEAR(rb(d)->velocity().x, 10.f * std::pow(0.96f, 50.f), 0.01f);
    rb(a)->setUseGravity(true);
    steps(50);
    EXPECT_LT(a->transform().position().y, 1.f);
}

TEST_F(RigidbodyTest, NestedBodiesWriteBackParentsBeforeChildren) {
    SceneObject* parent = box("Parent", {0, 10, 0});
    SceneObject* child = box("Child", {3, 10, 0}, Vec3(1), 1, false, &parent->transform());
    rb(parent)->setUseGravity(false);
    steps(1);
    rb(parent)->setVelocity({0, 0, 5});
    steps(50);
    // The child fell on its own although its parent moved sideways.
    EXPECT_NEAR(parent->transform().position().z, 5.f, 0.05f);
    EXPECT_NEAR(child->transform().position().x, 3.f, 1e-3f);
    EXPECT_NEAR(child->transform().position().z, 0.f, 1e-3f);
    // Semi-implicit Euler: after n steps the fall is g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(child->transform().position().y, 10.f - 9.81f * dt * dt * 51 * 52 / 2, 0.01f);
}

TEST_F(RigidbodyTest, KinematicChildFollowsItsDynamicParent) {
    SceneObject* root = box("Root", {0, 10, 0});
    SceneObject* limb = box("Limb", {0, 11.5f, 0}, Vec3(0.5f), 1, true, &root->transform());
    SceneObject* probe = sphere("Probe", {0, 0, 0}, 0.1f);
    (void)probe;
    rb(root)->setUseGravity(false);
    steps(1);
    rb(root)->setVelocity({5, 0, 0});
    steps(50);
    EXPECT_NEAR(limb->transform().position().x, root->transform().position().x, 1e-4f);
    // The limb's body is where its transform is: a ray finds it there.
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast(limb->transform().position() + Vec3(0, 5, 0), {0, -1, 0}, hit, 10, ~0));
    EXPECT_EQ(hit.collider->gameObject().name(), "Limb");
}

TEST_F(RigidbodyTest, MovingADynamicTransformTeleportsTheBody) {
    SceneObject* b = box("Box", {0, 5, 0});
    rb(b)->setUseGravity(false);
    steps(1);
    b->transform().setPosition({10, 5, 0});
    steps(1);
    EXPECT_NEAR(b->transform().position().x, 10.f, 1e-4f);
    EXPECT_NEAR(glm::length(rb(b)->velocity()), 0.f, 1e-4f);  // no velocity from the jump
}

TEST_F(RigidbodyTest, CentreOfMassFollowsCollidersUnlessSet) {
    SceneObject* o = make("Body");
    o->transform().setPosition({0, 5, 0});
    auto* c = o->AddComponent<CapsuleCollider>();
    c->setCenter({0, -0.3f, 0});
    auto* body = o->AddComponent<Rigidbody>();
    EXPECT_NEAR(body->centerOfMass().y, -0.3f, 1e-5f);
    body->setCenterOfMass({0, 0.2f, 0});
    EXPECT_NEAR(body->centerOfMass().y, 0.2f, 1e-5f);
    body->ResetCenterOfMass();
    EXPECT_NEAR(body->centerOfMass().y, -0.3f, 1e-5f);
}

TEST_F(RigidbodyTest, ChildCollidersJoinTheNearestParentBody) {
    floor();
    SceneObject* root = make("Root");
    root->transform().setPosition({0, 3, 0});
    SceneObject* left = make("Left", &root->transform());
    left->transform().setLocalPosition({-1, 0, 0});
    left->AddComponent<BoxCollider>()->setSize(Vec3(0.5f));
    SceneObject* right = make("Right", &root->transform());
    right->transform().setLocalPosition({1, 0, 0});
    right->AddComponent<BoxCollider>()->setSize(Vec3(0.5f));
    auto* body = root->AddComponent<Rigidbody>();
    steps(200);
    EXPECT_EQ(left->GetComponent<Collider>()->attachedRigidbody(), body);
    EXPECT_NEAR(root->transform().position().y, 0.25f, 0.03f);  // rests on both child boxes
    EXPECT_NEAR(body->centerOfMass().x, 0.f, 1e-4f);
    // Removing the body leaves the colliders static where they are.
    body->setEnabled(false);
    RaycastHit hit;
    EXPECT_TRUE(world->Raycast({1, 5, 0}, {0, -1, 0}, hit, 10, ~0));
    EXPECT_FALSE(hit.rigidbody);
}

TEST_F(RigidbodyTest, ScaledCollidersFollowTheScaleEveryStep) {
    SceneObject* o = make("Stretch");
    o->AddComponent<BoxCollider>()->setSize({1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast({0, 0, -10}, {0, 0, 1}, hit, 20, ~0));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    o->transform().setLocalScale({1, 1, 6});  // non-uniform
    ASSERT_TRUE(world->Raycast({0, 0, -10}, {0, 0, 1}, hit, 20, ~0));
    EXPECT_NEAR(hit.distance, 7.f, 1e-3f);
    ASSERT_TRUE(world->Raycast({5, 0, 0}, {-1, 0, 0}, hit, 20, ~0));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    o->transform().setLocalScale({1, 1, 0});  // never a zero shape
    EXPECT_NO_FATAL_FAILURE(steps(2));
}

}  // namespace physics_test
