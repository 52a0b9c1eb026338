// LookAt: the forward axis points at the target in world space, whatever
// the parent's turn; the up hint keeps the roll; a target at the object's
// own place leaves it as it was.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class TransformTest : public testing_support::EngineFixture {};

// The cases differ in where the look goes, how the parent is turned and which up hint is given,
// and each one checks direction, unit length and roll.
TEST_F(TransformTest, LookAtTurnsTheForwardAxisToTheTarget) {
    struct Case {
        const char* name;
        Vec3 from, target, up;
        float parentYaw;  // degrees about y
    } cases[] = {
        {"ahead", {0, 0, 0}, {0, 0, 5}, {0, 1, 0}, 0},
        {"behind and below", {1, 2, 3}, {-4, 0, -6}, {0, 1, 0}, 0},
        {"under a turned parent", {2, 1, 0}, {2, 1, 10}, {0, 1, 0}, 90},
        {"straight up, up hint along the look", {0, 0, 0}, {0, 7, 0}, {0, 1, 0}, 0},
        {"rolled by the up hint", {0, 0, 0}, {0, 0, 5}, {1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = make("Parent");
        // With the parent at 90 degrees, a look written as a local rotation would point along x
        // instead of z.
        parent->transform().setRotation(glm::angleAxis(glm::radians(c.parentYaw), Vec3(0, 1, 0)));
        SceneObject* o = make("Looker", &parent->transform());
        Transform& t = o->transform();
        t.setPosition(c.from);
        t.LookAt(c.target, c.up);
        const Vec3 want = glm::normalize(c.target - c.from);
        EXPECT_NEAR(glm::distance(t.forward(), want), 0.f, 1e-4f);
        EXPECT_NEAR(glm::length(t.rotation()), 1.f, 1e-5f);
        // In the straight-up case the look and the hint are parallel (dot 1), so the hint fixes no
        // roll and there is nothing to compare.
        if (std::abs(glm::dot(want, c.up)) < 0.99f) {
            EXPECT_NEAR(glm::dot(t.right(), c.up), 0.f, 1e-4f) << "no roll away from the up hint";
            // A half turn of roll would also keep right() square to the hint, so the sign of up()
            // is checked too.
            EXPECT_GT(glm::dot(t.up(), c.up), 0.f);
        }
        engine->Destroy(parent);
        frames(1);
    }
}

TEST_F(TransformTest, LookAtItsOwnPlaceKeepsTheRotation) {
    Transform& t = make("Looker")->transform();
    t.setPosition({1, 2, 3});
    // The axis is tilted so that neither the identity nor a plain yaw could pass for it.
    const Quat before = glm::angleAxis(glm::radians(30.f), glm::normalize(Vec3(1, 1, 0)));
    t.setRotation(before);
    // Target minus position is the zero vector here; normalizing it would give NaN, which fails
    // the check below.
    t.LookAt({1, 2, 3});
    // A quaternion and its negative are the same turn, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(t.rotation(), before)), 1.f, 1e-6f);
}

}  // namespace
