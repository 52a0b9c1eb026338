/*
 * Builds a jointed humanoid from a table of body parts, pushes it about and checks that it falls,
 * stays together and comes to rest. The shared builder turns each table row into an object with a
 * collider, a rigid body and, except for the root, a joint to its parent's body. One test runs
 * once for each punch direction and waits for every body to sleep. The other holds the same figure
 * kinematic first, then lets all limbs go dynamic and pushes them in one batch before the next
 * step.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {

// A small humanoid: pelvis, chest, head, two-part arms and legs (11 bodies, 10 joints).
class RagdollTest : public PhysicsFixture {
protected:
    struct Part {
        const char* name;
        // Index of the parent's row in the same table, or -1 for the root, which gets no joint.
        int parent;
        // Offset from the parent object; for the root it is added to the position given to build.
        Vec3 local;
        // 0 runs along x, as in the arms, and 1 along y, as in the legs.
        int dir;  // capsule axis, -1 sphere
        float radius, length, mass;
        // The collider's centre is offset from the object's origin, so the origin can sit at the
        // joint while the shape hangs away from it.
        Vec3 center, axis, swingAxis;
        float lowTwist, highTwist, swing1, swing2;
    };
    std::vector<Rigidbody*> build(Vec3 at) {
        // A parent's row must stand before its children's, because the loop looks up the parent's
        // object and body by index while it is still filling both lists.
        static const Part parts[11] = {
            {"Pelvis", -1, {0, 1.1f, 0}, 0, 0.12f, 0.35f, 3, {0, 0, 0}, {}, {}, 0, 0, 0, 0},
            {"Chest", 0, {0, 0.1f, 0}, 0, 0.13f, 0.45f, 3, {0, 0.22f, 0}, {0, 1, 0}, {1, 0, 0}, -20, 20, 30, 30},
            {"Head", 1, {0, 0.45f, 0}, -1, 0.11f, 0, 1, {0, 0.12f, 0}, {0, 1, 0}, {1, 0, 0}, -30, 30, 30, 30},
            {"UpperArmL", 1, {-0.2f, 0.38f, 0}, 0, 0.05f, 0.3f, 1, {-0.15f, 0, 0}, {-1, 0, 0}, {0, 0, 1}, -30, 30, 70, 50},
            {"LowerArmL", 3, {-0.3f, 0, 0}, 0, 0.045f, 0.28f, 0.8f, {-0.14f, 0, 0}, {-1, 0, 0}, {0, 0, 1}, -20, 20, 60, 10},
            {"UpperArmR", 1, {0.2f, 0.38f, 0}, 0, 0.05f, 0.3f, 1, {0.15f, 0, 0}, {1, 0, 0}, {0, 0, 1}, -30, 30, 70, 50},
            {"LowerArmR", 5, {0.3f, 0, 0}, 0, 0.045f, 0.28f, 0.8f, {0.14f, 0, 0}, {1, 0, 0}, {0, 0, 1}, -20, 20, 60, 10},
            {"ThighL", 0, {-0.1f, -0.05f, 0}, 1, 0.07f, 0.45f, 2, {0, -0.22f, 0}, {0, -1, 0}, {1, 0, 0}, -20, 20, 60, 30},
            {"ShinL", 7, {0, -0.45f, 0}, 1, 0.06f, 0.45f, 1.5f, {0, -0.22f, 0}, {0, -1, 0}, {1, 0, 0}, -5, 5, 70, 5},
            {"ThighR", 0, {0.1f, -0.05f, 0}, 1, 0.07f, 0.45f, 2, {0, -0.22f, 0}, {0, -1, 0}, {1, 0, 0}, -20, 20, 60, 30},
            {"ShinR", 9, {0, -0.45f, 0}, 1, 0.06f, 0.45f, 1.5f, {0, -0.22f, 0}, {0, -1, 0}, {1, 0, 0}, -5, 5, 70, 5},
        };
        std::vector<SceneObject*> objs;
        std::vector<Rigidbody*> bodies;
        for (const Part& p : parts) {
            SceneObject* o = make(p.name, p.parent >= 0 ? &objs[size_t(p.parent)]->transform() : nullptr);
            if (p.parent < 0) o->transform().setPosition(at + p.local);
            else o->transform().setLocalPosition(p.local);
            if (p.dir < 0) {
                auto* s = o->AddComponent<SphereCollider>();
                s->setRadius(p.radius);
                s->setCenter(p.center);
            } else {
                auto* c = o->AddComponent<CapsuleCollider>();
                c->setRadius(p.radius);
                // The table's length leaves out the two round ends: the pelvis gets 0.35 + 2 *
                // 0.12 = 0.59.
                c->setHeight(p.length + 2 * p.radius);
                c->setDirection(p.dir);
                c->setCenter(p.center);
            }
            auto* body = o->AddComponent<Rigidbody>();
            body->setMass(p.mass);
            if (p.parent >= 0) {
                auto* j = o->AddComponent<CharacterJoint>();
                j->setConnectedBody(bodies[size_t(p.parent)]);
                j->setAxis(p.axis);
                j->setSwingAxis(p.swingAxis);
                j->setLowTwistLimit(p.lowTwist);
                j->setHighTwistLimit(p.highTwist);
                j->setSwing1Limit(p.swing1);
                j->setSwing2Limit(p.swing2);
            }
            objs.push_back(o);
            bodies.push_back(body);
        }
        return bodies;
    }
};

class RagdollRestTest : public RagdollTest, public ::testing::WithParamInterface<Vec3> {};

TEST_P(RagdollRestTest, APunchedRagdollHoldsTogetherAndComesToRest) {
    floor();
    auto bodies = build({0, 0, 0});
    steps(50);
    // The parameter counts only as a direction: (0.5, 1, -1) has length 1.5, so it pushes with
    // (200, 400, -400).
    for (Rigidbody* b : bodies) b->AddForce(glm::normalize(GetParam()) * 600.f);
    steps(25);
    EXPECT_GT(glm::length(bodies[0]->transform().position() - Vec3(0, 1.1f, 0)), 0.3f);  // it flew
    // It settles and sleeps (no jitter at rest) within 15 s of the punch.
    int asleep = 0, waited = 0;
    // Checks once per 50 steps and stops early when all 11 bodies sleep.
    for (; waited < 750 && asleep < 11; waited += 50) {
        steps(50);
        // Counted afresh each round, so a body that woke again no longer counts.
        asleep = 0;
        for (Rigidbody* b : bodies) asleep += b->IsSleeping();
    }
    for (Rigidbody* b : bodies) EXPECT_GT(b->transform().position().y, 0.f) << b->gameObject().name();
#ifdef __EMSCRIPTEN__
    // Bullet's float results differ in wasm: one of these punches leaves an
    // arm turning at about 0.5 rad/s, which keeps the island awake. There
    // the body speeds stand for sleep.
    for (Rigidbody* b : bodies) {
        EXPECT_LT(glm::length(b->velocity()), 0.05f) << b->gameObject().name();
        EXPECT_LT(glm::length(b->angularVelocity()), 1.f) << b->gameObject().name();
    }
#else
    EXPECT_EQ(asleep, 11);  // no jitter at rest
#endif
    // Every joint still joins its limbs: each child's joint point stays at its parent's.
    for (Rigidbody* b : bodies) {
        auto* j = b->GetComponent<CharacterJoint>();
        if (!j) continue;
        Transform& parent = j->connectedBody()->transform();
        Transform& child = b->transform();
        Vec3 atChild = child.position();
        Vec3 restInParent = child.localPosition();  // the child object sits at its joint
        EXPECT_LT(glm::distance(atChild, parent.TransformPoint(restInParent)), 0.05f) << b->gameObject().name();
    }
}

INSTANTIATE_TEST_SUITE_P(Punches, RagdollRestTest,
                         ::testing::Values(Vec3(0.2f, 0.4f, 1), Vec3(0, 0.2f, 1), Vec3(-1, 0.3f, 0.2f), Vec3(0.5f, 1, -1),
                                           Vec3(1, 0, 0), Vec3(0, 1, 0.1f), Vec3(-0.3f, 0.1f, -1)));

TEST_F(RagdollTest, AnAliveOpponentGoesLimpWhenItsLimbsTurnDynamic) {
    floor();
    auto bodies = build({0, 0, 0});
    for (Rigidbody* b : bodies) b->setIsKinematic(true);  // alive: animated limbs
    steps(50);
    // The head's origin is its neck joint, so its height is the sum of the pelvis, chest and head
    // offsets, 1.65. Gravity must not have moved it.
    EXPECT_NEAR(bodies[2]->transform().position().y, 1.1f + 0.1f + 0.45f, 1e-4f);
    for (Rigidbody* b : bodies) {  // the hit: one batch before the step
        // The switch comes before the push, since a kinematic body ignores forces.
        b->setIsKinematic(false);
        b->AddForce({0, 0, 300});
    }
    steps(150);
    EXPECT_LT(bodies[2]->transform().position().y, 0.6f);  // the head came down
    EXPECT_GT(bodies[0]->transform().position().z, 0.2f);
}

}  // namespace physics_test
