// The body dragger: a press hooks the body under the pointer, which then
// follows the pointer at its pick distance; letting go gives the body back
// its own drag. A hooked opponent goes limp and stays alive.
#include <gtest/gtest.h>

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/SphereCollider.h"
#include "game/opponents/ExpressionsManager.h"
#include "game/props/TestingRBDRAG.h"
#include "tests/game/combat/CombatFixture.h"

using namespace combat_test;

namespace {

class Dragger : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        camObj->setTag("MainCamera");
        dragger = make("BodyDragger")->AddComponent<TestingRBDRAG>();
        dragger->activeLayer = 1;  // layer 0: limbs and loose bodies
    }
    Vec2 screenOf(const Vec3& p) const {
        Vec3 s = cam->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    TestingRBDRAG* dragger = nullptr;
};

}  // namespace

TEST_F(Dragger, ABodyKeepsItsPickDistanceAndGetsItsDragBack) {
    auto* ball = make("Ball");
    ball->transform().setPosition({0, 1.5f, -3});
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->setDrag(0.5f);
    rb->setAngularDrag(0.25f);
    rb->setMass(2);
    ball->AddComponent<SphereCollider>()->setRadius(0.4f);
    frames(1);
    Vec2 at = screenOf({0, 1.5f, -3});
    press(at.x, at.y);
    frames(1);
    ASSERT_TRUE(dragger->springJoint);
    CharacterJoint* joint = dragger->springJoint.get();
    ASSERT_EQ(joint->connectedBody(), rb);
    // The pick ray starts on the camera's near plane; distances are along it.
    float pick = glm::distance(joint->transform().position(), cam->ScreenPointToRay(Vec3(at, 0)).origin);
    EXPECT_FLOAT_EQ(rb->drag(), 10);
    EXPECT_FLOAT_EQ(rb->angularDrag(), 5);
    // Wherever the pointer goes, the joint stays on its ray at the pick distance.
    for (Vec2 to : {Vec2(at.x + 300, at.y + 200), Vec2(at.x - 250, at.y + 500), Vec2(at.x, at.y - 150)}) {
        move(to.x, to.y);
        frames(30);
        Ray ray = cam->ScreenPointToRay(Vec3(to, 0));
        Vec3 j = joint->transform().position();
        EXPECT_NEAR(glm::distance(j, ray.origin), pick, 1e-3f);
        EXPECT_NEAR(glm::distance(j, ray.GetPoint(pick)), 0.f, 1e-3f);
        // The body hangs on the joint (it follows, within its size).
        EXPECT_LT(glm::distance(ball->transform().position(), j), 1.0f);
    }
    release();
    frames(2);
    EXPECT_EQ(joint->connectedBody(), nullptr);
    EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
    EXPECT_FLOAT_EQ(rb->angularDrag(), 0.25f);
    // The next pick reuses the same joint.
    Vec2 now = screenOf(ball->transform().position());
    press(now.x, now.y);
    frames(1);
    EXPECT_EQ(dragger->springJoint.get(), joint);
    release();
    frames(1);
}

TEST_F(Dragger, APickFarFromTheLastOneDoesNotFlingTheBody) {
    // The joint jumps to each new pick point: that jump must not reach the
    // body as a velocity (it would throw it through the floor).
    auto ballAt = [&](const Vec3& p) {
        auto* b = make("Ball");
        b->transform().setPosition(p);
        auto* rb = b->AddComponent<Rigidbody>();
        b->AddComponent<SphereCollider>()->setRadius(0.4f);
        return rb;
    };
    Rigidbody* left = ballAt({-2.5f, 0.4f, -3});
    Rigidbody* right = ballAt({2.5f, 0.4f, 2});
    frames(30);
    for (Rigidbody* rb : {left, right}) {
        Vec2 at = screenOf(rb->position());
        press(at.x, at.y);
        frames(3);
        EXPECT_LT(glm::length(rb->velocity()), 2.f) << rb->gameObject().name();
        EXPECT_GT(rb->position().y, 0.f);
        release();
        frames(30);
    }
}

TEST_F(Dragger, AHookedOpponentGoesLimpButIsNotCountedAsKilled) {
    OpponentScript* o = makeOpponent({0, 0, -3});
    // A face set beside it, as a level may give one: dangling shows pain.
    SceneObject* faces = make("Faces");
    SceneObject* ouch = make("Ouch", &faces->transform());
    ouch->SetActive(false);
    auto* m = faces->AddComponent<ExpressionsManager>();
    m->showOnAwake = false;
    m->painExpressions = {ouch};
    o->expressionsManager = m;
    frames(1);
    Vec2 at = screenOf({0, 1.3f, -3});
    press(at.x, at.y);
    frames(1);
    EXPECT_TRUE(o->isRagdoll());
    EXPECT_FALSE(o->isDead);
    ASSERT_TRUE(o->expressionsManager);
    EXPECT_EQ(o->expressionsManager->currentExpression.get() ? o->expressionsManager->currentExpression->name() : "", "Ouch");
    EXPECT_EQ(kills(), 0);
    move(at.x, at.y + 300);
    frames(40);
    release();
    frames(60);
    EXPECT_FALSE(o->isDead);
    EXPECT_EQ(kills(), 0);
}

TEST_F(Dragger, APressOnNothingOrOnAStaticBodyHooksNothing) {
    auto* wall = make("Wall");
    wall->transform().setPosition({0, 1.5f, 0});
    wall->AddComponent<BoxCollider>()->setSize({2, 2, 0.5f});
    frames(1);
    Vec2 atWall = screenOf({0, 1.5f, 0});
    press(atWall.x, atWall.y);
    frames(1);
    release();
    frames(1);
    press(10, 1900);  // the sky
    frames(1);
    EXPECT_FALSE(dragger->springJoint) << "no joint until a body is picked";
    release();
    frames(1);
}
