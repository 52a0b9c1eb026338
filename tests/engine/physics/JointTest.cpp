/*
 * Hangs a dynamic box from a kinematic one by a CharacterJoint and checks that the joint holds,
 * limits swing and twist, and lets go when it is destroyed or disabled. SetUp builds the pair
 * before each test; the tests then kick, spin, reconnect or drag it and step the world. They judge
 * the result through two measures, the tilt of the box and the world position of its anchor.
 */
#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {

class JointTest : public PhysicsFixture {
protected:
    // A fixed kinematic anchor with a dynamic box hanging 1 m below it.
    void SetUp() override {
        // The base set-up comes first because it provides the engine and world that the boxes are
        // made in.
        PhysicsFixture::SetUp();
        top = box("Top", {0, 5, 0}, Vec3(0.2f), 1, true);
        hang = box("Hang", {0, 4, 0}, {0.2f, 1.6f, 0.2f}, 1);
        joint = hang->AddComponent<CharacterJoint>();
        // The hanging box is at y = 4, so local y 1 is world y 5, exactly where the top box is.
        joint->setAnchor({0, 1, 0});  // the top end, at the anchor body
        joint->setConnectedBody(rb(top));
        joint->setAxis({0, 1, 0});       // twist about the limb
        joint->setSwingAxis({1, 0, 0});
        joint->setSwing1Limit(30);
        joint->setSwing2Limit(30);
    }
    // Angle between the box's own down direction and world down. The negated y is the cosine, and
    // the clamp keeps a rounding error just past 1 from making acos return NaN.
    float swingDegrees() const {
        Vec3 down = hang->transform().rotation() * Vec3(0, -1, 0);
        return std::acos(std::clamp(-down.y, -1.f, 1.f)) * Mathf::Rad2Deg;
    }
    Vec3 anchorWorld() const { return hang->transform().TransformPoint({0, 1, 0}); }
    SceneObject *top, *hang;
    CharacterJoint* joint;
};

TEST_F(JointTest, KeepsTheBodiesTogetherWithinTheSwingLimit) {
    steps(1);
    ASSERT_TRUE(joint->isConnected());
    rb(hang)->setVelocity({8, 0, 0});  // a hard kick sideways
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
        steps(1);
        worst = std::max(worst, swingDegrees());
        EXPECT_LT(glm::distance(anchorWorld(), Vec3(0, 5, 0)), 0.05f) << i;
    }
    EXPECT_GT(worst, 20.f);
    EXPECT_LT(worst, 38.f);  // 30 degrees; the limit gives a little under a hard kick
}

TEST_F(JointTest, TwistStaysInItsAsymmetricRange) {
    joint->setLowTwistLimit(-10);
    joint->setHighTwistLimit(60);
    steps(1);
    for (float spin : {6.f, -6.f}) {
        // Without a limit, 6 rad/s over 60 steps of 0.02 s would turn the box about 412 degrees,
        // so the limits are certain to be reached.
        rb(hang)->setAngularVelocity({0, spin, 0});
        float extreme = 0;
        for (int i = 0; i < 60; ++i) {
            steps(1);
            Vec3 fwd = hang->transform().rotation() * Vec3(0, 0, 1);
            // The turned z axis gives the angle about y: a quarter turn that takes z to x reads as
            // +90. Positive spin therefore runs to the high limit of 60 and negative spin to the
            // low one of -10.
            float twist = std::atan2(fwd.x, fwd.z) * Mathf::Rad2Deg;
            extreme = spin > 0 ? std::max(extreme, twist) : std::min(extreme, twist);
        }
        if (spin > 0) {
            EXPECT_GT(extreme, 45.f);
            EXPECT_LT(extreme, 68.f);
        } else {
            EXPECT_LT(extreme, -5.f);
            EXPECT_GT(extreme, -18.f);
        }
    }
}

TEST_F(JointTest, DestroyingTheJointLetsTheBodiesPart) {
    steps(50);
    EXPECT_LT(glm::distance(anchorWorld(), Vec3(0, 5, 0)), 0.05f);
    engine->Destroy(joint);
    // The destroy is queued, so an engine step has to carry it out before the free fall is
    // measured.
    engine->Step();
    steps(50);
    EXPECT_LT(hang->transform().position().y, 0.f);
}

TEST_F(JointTest, ConnectedBodyCanBeChangedAndCleared) {
    steps(5);
    SceneObject* other = box("Other", {3, 5, 0}, Vec3(0.2f), 1, true);
    // The box is moved along with its new partner, so its anchor is already at (3, 5, 0) when the
    // joint is connected again.
    hang->transform().setPosition({3, 4, 0});
    joint->setConnectedBody(rb(other));
    steps(50);
    EXPECT_LT(glm::distance(anchorWorld(), Vec3(3, 5, 0)), 0.05f);
    joint->setConnectedBody(nullptr);  // now held to the world where it is
    steps(50);
    EXPECT_TRUE(joint->isConnected());
    EXPECT_LT(glm::distance(anchorWorld(), Vec3(3, 5, 0)), 0.05f);
    joint->setEnabled(false);
    steps(50);
    EXPECT_FALSE(joint->isConnected());
    EXPECT_LT(hang->transform().position().y, 0.f);
}

TEST_F(JointTest, AKinematicEndThatMovesDragsTheBody) {
    steps(5);
    for (int i = 0; i < 100; ++i) {
        top->transform().setPosition({0.03f * float(i), 5, 0});
        steps(1);
    }
    // The last position set is 0.03 * 99 = 2.97, and the anchor may trail it by at most 0.1.
    EXPECT_NEAR(anchorWorld().x, 2.97f, 0.1f);
}

TEST_F(JointTest, KinematicSwitchKeepsTheRestPose) {
    rb(hang)->setIsKinematic(true);
    steps(10);
    rb(hang)->setIsKinematic(false);
    steps(100);
    EXPECT_LT(glm::distance(anchorWorld(), Vec3(0, 5, 0)), 0.05f);
    // A small tilt shows that the joint still treats the original upright pose as its zero after
    // the switch.
    EXPECT_LT(swingDegrees(), 2.f);
}

}  // namespace physics_test
