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

}  // namespace physics_test
