#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {

// Records what game code sees of its object's position during Update.
class UpdateProbe : public Component {
public:
    std::vector<float> xs;
    void Update() override { xs.push_back(transform().position().x); }
};

class InterpolationTest : public PhysicsFixture {};

TEST_F(InterpolationTest, SlowMotionRendersSmoothlyWhileGameCodeSeesSteppedPoses) {
    engine->setRenderEnabled(true);
    SceneObject* b = box("Mover", {0, 5, 0});
    rb(b)->setUseGravity(false);
    rb(b)->setAngularDrag(0);
    auto* probe = b->AddComponent<UpdateProbe>();
    framesFor(1);
    rb(b)->setVelocity({3, 0, 0});
    framesFor(2);
    engine->setTimeScale(0.2f);  // a step every 6 frames at 60 frames a second
    std::vector<float> rendered;
    probe->xs.clear();
    for (int i = 0; i < 36; ++i) {
        engine->Step();
        rendered.push_back(b->transform().position().x);  // as the renderer sees it
    }
    for (size_t i = 1; i < rendered.size(); ++i) {
        float d = rendered[i] - rendered[i - 1];
        EXPECT_NEAR(d, 3.f * 0.2f / 60.f, 0.004f) << i;  // moves every frame, no stutter
    }
    for (float x : probe->xs) {
        float steps = x / (3.f * dt);
        EXPECT_NEAR(steps, std::round(steps), 1e-3f) << x;  // a stepped pose, not an interpolated one
    }
}

TEST_F(InterpolationTest, HeadlessRunsLeaveTransformsAtTheSteppedPose) {
    SceneObject* b = box("Mover", {0, 5, 0});
    rb(b)->setUseGravity(false);
    framesFor(1);
    rb(b)->setVelocity({3, 0, 0});
    engine->setTimeScale(0.2f);
    for (int i = 0; i < 12; ++i) {
        engine->Step();
        float steps = b->transform().position().x / (3.f * dt);
        EXPECT_NEAR(steps, std::round(steps), 1e-2f);
    }
}

// Drawing a frame moves interpolated bodies and puts them back; what hangs
// below them (a jointed limb, a collider on a child object) must not take
// that for a move of its own, or a drawn run plays out unlike a headless one.
TEST_F(InterpolationTest, DrawnAndHeadlessRunsStepAlike) {
    auto run = [&](bool drawn) {
        TearDown();
        SetUp();
        world = &engine->service<PhysicsWorld>();
        engine->setRenderEnabled(drawn);
        floor();
        SceneObject* body = box("Body", {0, 3, 0});
        SceneObject* limb = box("Limb", {0, 1.9f, 0}, Vec3(0.4f, 1, 0.4f), 0.5f, false, &body->transform());
        auto* j = limb->AddComponent<CharacterJoint>();
        j->setConnectedBody(rb(body));
        j->setAnchor({0, 0.5f, 0});
        SceneObject* hat = make("Hat", &body->transform());
        hat->transform().setPosition({0, 3.7f, 0});
        hat->AddComponent<BoxCollider>()->setSize(Vec3(0.3f));
        framesFor(5);
        rb(body)->AddForce({150, 0, 40}, ForceMode::Impulse);
        framesFor(150);
        return world->StateHash();
    };
    uint64_t headless = run(false);
    EXPECT_EQ(run(true), headless);
}

}  // namespace physics_test
