/*
 * Checks how a LookRig turns a head toward a target. The fixture puts the target at the head's
 * height on +x while the head faces +z, so the unaimed head is 90 degrees off; offTarget measures
 * what is left after frames have run. The tests vary the weight, the angle limit and whether the
 * linked animator is enabled.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/LookRig.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class LookRigTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        body = make("Opponent");
        head = make("Head", &body->transform());
        head->transform().setLocalPosition({0, 1.6f, 0});
        target = make("Target");
        target->transform().setPosition({10, 1.6f, 0});  // to the head's right (+x)
        rig = body->AddComponent<LookRig>();
        rig->constrainedObject = head;
        rig->target = target;
        rig->maxAngle = 180;
    }
    // Degrees between the head's forward and the direction to the target.
    float offTarget() const {
        Vec3 f = head->transform().forward();
        Vec3 d = glm::normalize(target->transform().position() - head->transform().position());
        // Rounding can put the dot product just outside -1 to 1, where acos returns NaN.
        return std::acos(std::clamp(glm::dot(f, d), -1.f, 1.f)) * Mathf::Rad2Deg;
    }
    SceneObject *body = nullptr, *head = nullptr, *target = nullptr;
    LookRig* rig = nullptr;
};

TEST_F(LookRigTest, WeightBlendsBetweenThePoseAndTheTarget) {
    struct Case {
        float weight;
        float off;  // degrees left between head and target
    } cases[] = {{0, 90}, {0.5f, 45}, {1, 0}, {3, 0}};
    // The weight scales the 90 degree turn, so 0.5 leaves 45, and 3 acts like 1.
    for (auto& k : cases) {
        rig->weight = k.weight;
        frames(1);
        EXPECT_NEAR(offTarget(), k.off, 0.05) << "weight " << k.weight;
    }
}

TEST_F(LookRigTest, WeightZeroGivesTheUnanimatedPoseBackExactly) {
    Quat rest = Mathf::Euler({0, 10, 5});
    head->transform().setLocalRotation(rest);
    rig->weight = 1;
    frames(5);  // no drift while it aims frame after frame
    EXPECT_NEAR(offTarget(), 0, 0.05);
    rig->weight = 0;
    frames(1);
    // Compared exactly, so the rig has to give back the pose it found without any rounding error.
    EXPECT_EQ(head->transform().localRotation(), rest);
}

TEST_F(LookRigTest, TurnIsLimitedToMaxAngle) {
    target->transform().setPosition({0, 1.6f, -10});  // behind
    rig->weight = 1;
    rig->maxAngle = 60;
    frames(1);
    // The target is 180 degrees away, and turning by 60 leaves 120.
    EXPECT_NEAR(offTarget(), 120, 0.1);
}

TEST_F(LookRigTest, ADisabledAnimatorStopsTheRig) {
    auto* anim = body->AddComponent<Animator>();
    rig->animator = anim;
    rig->weight = 1;
    frames(1);
    EXPECT_NEAR(offTarget(), 0, 0.05);
    anim->setEnabled(false);  // a ragdoll: physics owns the head now
    frames(1);
    // 90 again, so the aim of the previous frame is not left on the head.
    EXPECT_NEAR(offTarget(), 90, 0.05);
}

}  // namespace
