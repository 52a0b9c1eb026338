/*
 * Checks rigid bodies by building a small scene, stepping it at a fixed 0.02 s and comparing
 * poses, speeds and ray hits with values worked out by hand. The tests cover forces, kinematic
 * bodies, sleep, gravity and drag, and how bodies and colliders behave in a transform hierarchy.
 * Changes made between steps are mostly read back after the next step, while the collider scale
 * and centre of mass checks read them at once. The table tests run their cases in one world, so
 * they either destroy each case's object or place the cases apart.
 */
#include <cmath>
#include <functional>

#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {

class RigidbodyTest : public PhysicsFixture {};

TEST_F(RigidbodyTest, BoxDroppedOnFloorRestsAtItsHalfHeight) {
    floor();
    SceneObject* b = box("Box", {0, 3, 0}, {1, 0.6f, 1});
    steps(200);  // 4 s
    // The box is 0.6 high and the floor's top is at y = 0, so its centre rests at 0.3.
    EXPECT_NEAR(b->transform().position().y, 0.3f, 0.02f);
    EXPECT_NEAR(glm::length(rb(b)->velocity()), 0.f, 0.05f);
    // Sleep is checked later than rest, as a body has to stay slow for a while before it sleeps.
    steps(150);
    EXPECT_TRUE(rb(b)->IsSleeping());
    EXPECT_NEAR(b->transform().position().y, 0.3f, 0.02f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirRule) {
    // Expected is the velocity after one step. Force gives 10 * 0.02 / 2 = 0.1 and Impulse 8 / 4 =
    // 2, both divided by the mass; Acceleration gives 5 * 0.02 = 0.1 and VelocityChange 3,
    // whatever the mass.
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
        // Without gravity the push is the only thing that changes the velocity.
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
        // Every case puts its box at the same place, so the old one must be gone before the next
        // is made, or the two would overlap and push each other apart.
        engine->Destroy(o);
        engine->Step();
    }
}

// Spin and off-centre pushes: a 1 m cube of mass 6 has the inertia 1 about
// each axis, so an angular impulse J gives dw = J, and a push at a point
// adds the turn (point - centre) x push.
TEST_F(RigidbodyTest, TorqueRelativeAndOffCentreForcesFollowTheirRule) {
    // This turn takes the local z axis to world x, which is why the relative push along z is
    // expected as a velocity along x.
    const Quat yaw90 = glm::angleAxis(glm::radians(90.f), Vec3(0, 1, 0));
    struct Case {
        const char* call;
        bool kinematic;
        std::function<void(Rigidbody&)> apply;
        // Both are expected in world axes, after one step.
        Vec3 velocity, spin;
    } cases[] = {
        {"AddRelativeForce",
         false,
         [](Rigidbody& b) {
             b.AddRelativeForce({0, 0, 3}, ForceMode::VelocityChange);
         },
         {3, 0, 0},
         {0, 0, 0}},
        {"AddTorque VelocityChange",
         false,
         [](Rigidbody& b) {
             b.AddTorque({0, 2, 0}, ForceMode::VelocityChange);
         },
         {0, 0, 0},
         {0, 2, 0}},
        {"AddTorque Impulse",
         false,
         [](Rigidbody& b) {
             b.AddTorque({1, 0, 0}, ForceMode::Impulse);
         },
         {0, 0, 0},
         {1, 0, 0}},
        {"AddTorque Acceleration",
         false,
         [](Rigidbody& b) {
             // An acceleration acts for one step: 50 * 0.02 = 1 rad/s.
             b.AddTorque({0, 0, 50}, ForceMode::Acceleration);
         },
         {0, 0, 0},
         {0, 0, 50 * dt}},
        {"AddForceAtPosition",
         false,
         [](Rigidbody& b) {
             // The impulse 6 on mass 6 gives 1 m/s along z. The arm (0.5, 0, 0) crossed with (0,
             // 0, 6) is (0, -3, 0), the expected spin.
             b.AddForceAtPosition({0, 0, 6}, b.worldCenterOfMass() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
         },
         {0, 0, 1},
         {0, -3, 0}},
        {"AddTorque on a kinematic body",
         true,
         [](Rigidbody& b) {
             b.AddTorque({0, 2, 0}, ForceMode::VelocityChange);
         },
         {0, 0, 0},
         {0, 0, 0}},
        {"AddForceAtPosition on a kinematic body",
         true,
         [](Rigidbody& b) {
             b.AddForceAtPosition({0, 0, 6}, b.worldCenterOfMass() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
         },
         {0, 0, 0},
         {0, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.call);
        SceneObject* o = box("Body", {0, 10, 0}, Vec3(1), 6, c.kinematic);
        // The turn matters to the relative force only; the other pushes are given in world axes
        // and the cube's inertia is the same about each axis.
        o->transform().setRotation(yaw90);
        rb(o)->setUseGravity(false);
        steps(1);
        c.apply(*rb(o));
        steps(1);
        const Vec3 v = rb(o)->velocity(), w = rb(o)->angularVelocity();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v[k], c.velocity[k], 1e-3f) << "velocity " << k;
            // Drag takes about 0.05 * 0.02 = 0.1 % in the step, 0.003 of a spin of 3, well inside
            // the 1 % allowed.
            EXPECT_NEAR(w[k], c.spin[k], 0.01f * std::abs(c.spin[k]) + 1e-3f) << "spin " << k;  // angular drag 0.05/s
        }
        engine->Destroy(o);
        engine->Step();
    }
}

// A kinematic platform is driven by MovePosition and MoveRotation: the
// body goes along, so what falls on it lands where it now is.
TEST_F(RigidbodyTest, MovePositionAndMoveRotationCarryAKinematicBody) {
    SceneObject* platform = box("Platform", {0, 0, 0}, {4, 1, 1}, 1, true);
    steps(1);
    const Quat yaw90 = glm::angleAxis(glm::radians(90.f), Vec3(0, 1, 0));
    // Both moves are requested before the same step, which carries them out together.
    rb(platform)->MovePosition({10, 0, 0});
    rb(platform)->MoveRotation(yaw90);
    steps(1);
    EXPECT_NEAR(glm::distance(rb(platform)->position(), Vec3(10, 0, 0)), 0.f, 1e-4f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(rb(platform)->rotation(), yaw90)), 1.f, 1e-5f);
    // Turned a quarter, the 4 m side runs along z: a ray 1.5 m off its centre in z hits it, one in x does not.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 5, 1.5f}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.collider->gameObject().name(), "Platform");
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({11.5f, 5, 0}, {0, -1, 0}, hit, 10));
    // Dropped at z = 1.5, where only the turned platform reaches. It rests at the platform's top
    // 0.5 plus its own half height 0.25.
    SceneObject* crate = box("Crate", {10, 2, 1.5f}, Vec3(0.5f));
    steps(100);
    EXPECT_NEAR(crate->transform().position().y, 0.75f, 0.02f);
}

TEST_F(RigidbodyTest, ForceWakesASleepingBodyAndKinematicBodiesIgnoreForces) {
    floor();
    // Starts at its resting height, so it can fall asleep without a drop first.
    SceneObject* b = box("Box", {0, 0.5f, 0});
    steps(150);
    ASSERT_TRUE(rb(b)->IsSleeping());
    rb(b)->AddForce({0, 0, 500});
    steps(1);
    EXPECT_FALSE(rb(b)->IsSleeping());
    EXPECT_GT(rb(b)->velocity().z, 1.f);

    SceneObject* k = box("Kinematic", {5, 2, 0}, Vec3(1), 1, true);
    // On a dynamic body of mass 1 this impulse would give 500 m/s, or 10 m per step, so an impulse
    // let through could not be missed.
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
    // Twenty steps of free fall make 9.81 * 0.02 * 0.02 * 20 * 21 / 2 = 0.82 m, so the box should
    // be near 2.18.
    EXPECT_LT(b->transform().position().y, 2.5f);
    EXPECT_GT(b->transform().position().z, 0.01f);
    // The box is falling at about 3.9 m/s here; the switch must stop it in place, not let that
    // speed carry on.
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
    // Gives about 1.30. Smooth exponential decay would give 10 * exp(-2) = 1.35, outside the
    // tolerance, so this pins the per-step rule.
    EXPECT_NEAR(rb(d)->velocity().x, 10.f * std::pow(0.96f, 50.f), 0.01f);
    // The body has hung still for 51 steps; turning gravity on must set it moving again.
    rb(a)->setUseGravity(true);
    steps(50);
    EXPECT_LT(a->transform().position().y, 1.f);
}

TEST_F(RigidbodyTest, NestedBodiesWriteBackParentsBeforeChildren) {
    SceneObject* parent = box("Parent", {0, 10, 0});
    // Gravity stays on for the child, and its body is not joined to the parent's. Writing the
    // parent's pose drags the child's transform along, so the child's own pose has to be written
    // after it or the sideways motion would leak in.
    SceneObject* child = box("Child", {3, 10, 0}, Vec3(1), 1, false, &parent->transform());
    rb(parent)->setUseGravity(false);
    steps(1);
    rb(parent)->setVelocity({0, 0, 5});
    // With the step above, the child falls for 51 steps: 9.81 * 0.02 * 0.02 * 51 * 52 / 2 = 5.20
    // m, down to about 4.80.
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
    // Sits clear above the root, whose top is at 10.5, so the two do not touch and a ray from
    // above meets the limb first.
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
    // Taken as motion over one step, the 10 m jump would be 500 m/s.
    EXPECT_NEAR(glm::length(rb(b)->velocity()), 0.f, 1e-4f);  // no velocity from the jump
}

// Game code moves a body, or the plain object it hangs under, while the
// body sleeps or between two steps: the next step starts from the new pose
// (the body awake when dynamic), and a ray finds the body there.
TEST_F(RigidbodyTest, GameWritesReachSleepingAndChildBodiesAtTheNextStep) {
    struct Case {
        const char* name;
        bool kinematic;
        bool moveParent;  // else the body's own transform
    };
    const Case cases[] = {
        {"SleepingBoxMovedItself", false, false},
        {"SleepingBoxUnderAMovedParent", false, true},
        {"KinematicBoxUnderAMovedParent", true, true},
    };
    floor();
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes of earlier cases stay in the world, so each case gets its own place 4 m
        // further on.
        x += 4;
        SceneObject* holder = make("Holder");
        SceneObject* b = box(c.name, {x, 0.5f, 0}, Vec3(1), 1, c.kinematic, &holder->transform());
        steps(150);
        if (!c.kinematic) {
            ASSERT_TRUE(rb(b)->IsSleeping());
        }
        Transform& moved = c.moveParent ? holder->transform() : b->transform();
        // The holder is neither turned nor scaled, so moving it shifts the box by the same amount
        // as moving the box itself, and one expected position serves all cases.
        moved.setPosition(moved.position() + Vec3(0, 3, 10));
        steps(1);
        const Vec3 want(x, 3.5f, 10);
        // The slack covers the first step of gravity, which lowers a dynamic box by about 0.004 m.
        EXPECT_NEAR(glm::distance(rb(b)->position(), want), 0, 0.05f);
        EXPECT_NEAR(glm::distance(b->transform().position(), want), 0, 0.05f);
        RaycastHit hit;
        ASSERT_TRUE(world->Raycast(want + Vec3(0, 5, 0), {0, -1, 0}, hit, 10, ~0));
        EXPECT_EQ(hit.collider->gameObject().name(), c.name);
        // A kinematic box stays hanging where it was put, so the waking and falling checks do not
        // apply.
        if (c.kinematic) continue;
        EXPECT_FALSE(rb(b)->IsSleeping());
        // The 3 m drop takes about 0.8 s; 60 steps are 1.2 s.
        steps(60);
        EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f) << "fell back to the floor";
    }
}

TEST_F(RigidbodyTest, CentreOfMassFollowsCollidersUnlessSet) {
    SceneObject* o = make("Body");
    o->transform().setPosition({0, 5, 0});
    auto* c = o->AddComponent<CapsuleCollider>();
    c->setCenter({0, -0.3f, 0});
    auto* body = o->AddComponent<Rigidbody>();
    // Read without a step in between: the centre must be right as soon as the body is added, and
    // again after each change below.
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
    // The body comes after the child colliders, so it has to pick up the ones already there. The
    // root has no collider of its own.
    auto* body = root->AddComponent<Rigidbody>();
    steps(200);
    EXPECT_EQ(left->GetComponent<Collider>()->attachedRigidbody(), body);
    EXPECT_NEAR(root->transform().position().y, 0.25f, 0.03f);  // rests on both child boxes
    // The two boxes are equal and lie at x = -1 and x = 1, so their common centre is in the
    // middle.
    EXPECT_NEAR(body->centerOfMass().x, 0.f, 1e-4f);
    // Removing the body leaves the colliders static where they are.
    body->setEnabled(false);
    RaycastHit hit;
    // Aimed at the right child's box, which must still be hit although no body owns it now.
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
    // No step runs between the scale change and the ray, so the query itself must see the new
    // size: half of 6 is 3, and 10 - 3 = 7.
    ASSERT_TRUE(world->Raycast({0, 0, -10}, {0, 0, 1}, hit, 20, ~0));
    EXPECT_NEAR(hit.distance, 7.f, 1e-3f);
    // The x side keeps its half size of 0.5, which shows that each axis is scaled by its own
    // factor.
    ASSERT_TRUE(world->Raycast({5, 0, 0}, {-1, 0, 0}, hit, 20, ~0));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    o->transform().setLocalScale({1, 1, 0});  // never a zero shape
    EXPECT_NO_FATAL_FAILURE(steps(2));
}

}  // namespace physics_test
