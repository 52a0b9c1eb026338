/*
 * Checks which virtual camera holds the view and how the main camera travels to it. The fixture
 * puts a Camera and a CameraBrain on one object; activating, hiding or re-ranking virtual cameras
 * changes what live() answers, and frames then let the brain move that object, whose position the
 * tests read. live() is asked right after a change, with no frame between, while a position needs
 * time to pass.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class VirtualCameraTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* c = make("Main Camera");
        c->AddComponent<Camera>();
        brain = c->AddComponent<CameraBrain>();
        cam = c;
    }
    // The component is added while the object is still active and the flag is applied after it, so
    // a camera asked for as inactive is switched off before the caller gets it.
    VirtualCamera* vcam(const std::string& name, Vec3 pos, bool active = true) {
        auto* o = make(name);
        o->transform().setPosition(pos);
        auto* v = o->AddComponent<VirtualCamera>();
        o->SetActive(active);
        return v;
    }
    Vec3 camPos() const { return cam->transform().position(); }
    SceneObject* cam = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(VirtualCameraTest, LastActivatedTakesTheViewWithAnEasedBlend) {
    auto* a = vcam("A", {0, 0, 0});
    auto* b = vcam("B", {10, 0, 0}, false);
    frames(1);
    EXPECT_EQ(VirtualCamera::live(*engine), a);
    EXPECT_EQ(camPos(), Vec3(0, 0, 0)) << "the first live camera is a cut";

    b->gameObject().SetActive(true);
    EXPECT_EQ(VirtualCamera::live(*engine), b);
    seconds(1.0);
    // Half way through a 2 s ease-in-out blend: half way along.
    EXPECT_NEAR(camPos().x, 5, 0.6f);
    EXPECT_TRUE(brain->isBlending());
    seconds(0.5);
    // At 1.5 s of the 2 s blend a straight-line move would stand at 7.5, so passing 8 tells an
    // eased one apart.
    EXPECT_GT(camPos().x, 8) << "eased: most of the way by 1.5 s";
    seconds(0.6);
    EXPECT_FLOAT_EQ(camPos().x, 10);
    EXPECT_FALSE(brain->isBlending());

    // Re-activating A gives it the view again; a higher priority beats recency.
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    EXPECT_EQ(VirtualCamera::live(*engine), a);
    b->priority = 20;
    EXPECT_EQ(VirtualCamera::live(*engine), b);
    b->gameObject().SetActive(false);
    EXPECT_EQ(VirtualCamera::live(*engine), a) << "the remaining camera is live";
}

TEST_F(VirtualCameraTest, CutsceneCamerasShowInActivationOrder) {
    std::vector<VirtualCamera*> cams;
    for (int i = 0; i < 3; ++i) cams.push_back(vcam("Cam" + std::to_string(i), {float(i) * 4, 1, 0}, false));
    for (auto* c : cams) {
        c->gameObject().SetActive(true);  // earlier ones stay active
        EXPECT_EQ(VirtualCamera::live(*engine), c);
        // Outlasts the 2 s blend, so each camera is reached before the next one takes over; the
        // stops are x = 0, 4 and 8.
        seconds(2.1);
        EXPECT_NEAR(camPos().x, c->transform().position().x, 1e-4f);
    }
}

}  // namespace

// Each engine keeps its own virtual cameras: made alternately, with the
// same names, each engine's live camera is its own.
TEST(VirtualCameraRegistry, TwoEnginesKeepTheirOwnCameras) {
    auto cfg = testing_support::fixtureConfig();
    Engine a(cfg), b(cfg);
    std::vector<VirtualCamera*> inA, inB;
    for (int i = 0; i < 3; ++i) {
        inA.push_back(a.CreateObject("Cam" + std::to_string(i))->AddComponent<VirtualCamera>());
        inB.push_back(b.CreateObject("Cam" + std::to_string(i))->AddComponent<VirtualCamera>());
    }
    EXPECT_EQ(VirtualCamera::all(a), inA);
    EXPECT_EQ(VirtualCamera::all(b), inB);
    EXPECT_EQ(VirtualCamera::live(a), inA[2]);
    EXPECT_EQ(VirtualCamera::live(b), inB[2]);
    // Engine a has its oldest camera raised and engine b loses its newest, so the expected answers
    // differ: index 0 in a, index 1 in b.
    inA[0]->MoveToTopOfPrioritySubqueue();
    inB[2]->gameObject().SetActive(false);
    EXPECT_EQ(VirtualCamera::live(a), inA[0]);
    EXPECT_EQ(VirtualCamera::live(b), inB[1]);
    a.Step();
    b.Step();
    EXPECT_EQ(VirtualCamera::live(a), inA[0]);
    EXPECT_EQ(VirtualCamera::live(b), inB[1]);
}
