#include "engine/physics/detail/CapsuleBoxAlgorithm.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

using engine::detail::CapsuleBoxAlgorithm;

// One contact as the capsule sees it: normal from the box to the capsule,
// point on the box's surface.
struct Touch {
    btVector3 normal, point;
    btScalar depth;
};

// The contacts `d`'s pair algorithm finds for one pose, the pair taken in the given order.
std::vector<Touch> touches(btCollisionDispatcher& d, btCollisionObject& capsule, btCollisionObject& box, bool boxFirst) {
    btCollisionObject& first = boxFirst ? box : capsule;
    btCollisionObject& second = boxFirst ? capsule : box;
    btCollisionObjectWrapper w0(nullptr, first.getCollisionShape(), &first, first.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, second.getCollisionShape(), &second, second.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algo = d.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldResult result(&w0, &w1);
    algo->processCollision(&w0, &w1, btDispatcherInfo(), &result);
    btManifoldArray manifolds;
    algo->getAllContactManifolds(manifolds);
    std::vector<Touch> out;
    for (int m = 0; m < manifolds.size(); ++m) {
        const bool boxIsB = manifolds[m]->getBody1() == &box;
        for (int i = 0; i < manifolds[m]->getNumContacts(); ++i) {
            const btManifoldPoint& p = manifolds[m]->getContactPoint(i);
            if (boxIsB) out.push_back({p.m_normalWorldOnB, p.m_positionWorldOnB, p.getDistance()});
            else out.push_back({-p.m_normalWorldOnB, p.m_positionWorldOnA, p.getDistance()});
        }
    }
    algo->~btCollisionAlgorithm();
    d.freeCollisionAlgorithm(algo);
    return out;
}

const Touch& deepest(const std::vector<Touch>& t) {
    size_t best = 0;
    for (size_t i = 1; i < t.size(); ++i)
        if (t[i].depth < t[best].depth) best = i;
    return t[best];
}

// Distance from p to the segment a-b.
btScalar toSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar t = ab.length2() > 0 ? btClamped((p - a).dot(ab) / ab.length2(), btScalar(0), btScalar(1)) : 0;
    return (a + ab * t - p).length();
}

struct Pose {
    const char* what;
    btVector3 at;       // capsule centre
    btQuaternion turn;  // capsule turn (its axis is y)
    btScalar boxYaw;    // box turn about y, radians
    int points;         // contacts expected of ours
    bool line = false;  // touches along a line that one point of ours stands for: Bullet's may be anywhere on it
};

const btQuaternion kLying(btVector3(0, 0, 1), SIMD_HALF_PI);  // axis along x
const btQuaternion kUpright = btQuaternion::getIdentity();

// Box of half extents (2, 0.5, 1.5) at the origin (top face at y = 0.5);
// capsule of radius 0.1 and a core 0.4 long.
const Pose kPoses[] = {
    {"lying on the top, 5 mm in", {0, 0.595f, 0}, kLying, 0, 2},
    {"lying on the top, turned box", {0.3f, 0.598f, 0.2f}, kLying, 0.5f, 2},
    {"lying across the top, half over the edge", {1.95f, 0.596f, 0}, kLying, 0, 2},
    {"tilted 20 degrees, its low end down", {0, 0.668f, 0}, btQuaternion(btVector3(0, 0, 1), 1.222f), 0, 1},
    {"standing on its end", {0.5f, 0.797f, -0.4f}, kUpright, 0, 1},
    {"lying along the top edge, over the corner line", {0, 0.56f, 1.56f}, kLying, 0, 1, true},
    {"lying under the bottom face", {0, -0.596f, 0.3f}, kLying, 0, 2},
    {"against a side face, upright", {-2.097f, 0.1f, 0}, kUpright, 0, 2},
    {"sunk with its core inside the box", {0, 0.45f, 0}, kLying, 0, 1, true},
    {"sunk across the top edge, slanting", {1.97f, 0.47f, 0}, btQuaternion(btVector3(0, 0, 1), SIMD_PI / 4), 0, 1},
    {"3 cm clear of the top", {0, 0.63f, 0}, kLying, 0, 0},
};

// Ours against Bullet's general convex test, pose by pose and in both pair orders.
TEST(CapsuleBoxAlgorithm, MatchesBulletsConvexTestOnEveryPose) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher bullet(&config), ours(&config);
    CapsuleBoxAlgorithm::registerWith(ours);
    btCapsuleShape capsuleShape(0.1f, 0.4f);
    btBoxShape boxShape(btVector3(2, 0.5f, 1.5f));
    boxShape.setMargin(0.02f);
    for (const Pose& pose : kPoses) {
        for (bool boxFirst : {false, true}) {
            SCOPED_TRACE(std::string(pose.what) + (boxFirst ? ", box first" : ", capsule first"));
            btCollisionObject capsule, box;
            capsule.setCollisionShape(&capsuleShape);
            box.setCollisionShape(&boxShape);
            btTransform boxPose(btQuaternion(btVector3(0, 1, 0), pose.boxYaw));
            capsule.setWorldTransform(boxPose * btTransform(pose.turn, pose.at));
            box.setWorldTransform(boxPose);
            const std::vector<Touch> mine = touches(ours, capsule, box, boxFirst);
            const std::vector<Touch> theirs = touches(bullet, capsule, box, boxFirst);
            ASSERT_EQ(int(mine.size()), pose.points);
            if (pose.points == 0) {
                EXPECT_TRUE(theirs.empty());
                continue;
            }
            ASSERT_EQ(theirs.size(), 1u);
            const Touch& a = deepest(mine);
            const Touch& b = theirs[0];
            EXPECT_NEAR(a.depth, b.depth, 1e-3f);
            EXPECT_LT((a.normal - b.normal).length(), 0.01f);
            // A lying capsule touches along a line: Bullet's one point lies somewhere on ours.
            btVector3 from = a.point, to = a.point;
            if (mine.size() == 2) to = mine[&a == &mine[0] ? 1 : 0].point;
            const btVector3 axis = capsule.getWorldTransform().getBasis().getColumn(1) * capsuleShape.getHalfHeight();
            if (pose.line) from -= 2 * axis, to += 2 * axis;
            EXPECT_LT(toSegment(b.point, from, to), 2e-3f);
            for (const Touch& t : mine) EXPECT_LT(t.depth, 0.02f);  // no far point kept as a contact
        }
    }
}

// An exact capsule would roll on a flat floor for ever; a limb's comes to rest.
TEST(CapsuleBoxAlgorithm, ALyingCapsuleSetRollingComesToRest) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    CapsuleBoxAlgorithm::registerWith(dispatcher);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    btBoxShape floorShape(btVector3(20, 0.5f, 20));
    floorShape.setMargin(0.02f);
    btRigidBody floor(0, nullptr, &floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(&floor);
    btCapsuleShapeX shape(0.05f, 0.3f);
    btVector3 inertia;
    shape.calculateLocalInertia(1, inertia);
    btRigidBody limb(1, nullptr, &shape, inertia);
    limb.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.05f, 0)));
    limb.setAngularVelocity(btVector3(4, 0, 0));
    limb.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&limb);
    for (int i = 0; i < 100; ++i) world.stepSimulation(0.02f, 1, 0.02f);
    EXPECT_LT(limb.getAngularVelocity().length(), 0.01f);
    EXPECT_NEAR(limb.getWorldTransform().getOrigin().y(), 0.05f, 2e-3f);  // still lying on the floor
    world.removeRigidBody(&limb);
    world.removeRigidBody(&floor);
}

}  // namespace
