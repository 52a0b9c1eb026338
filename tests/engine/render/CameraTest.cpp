#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class CameraFitTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        cam = make("Main Camera")->AddComponent<Camera>();
    }
    void TearDown() override {
        Screen::set(1080, 1920);
        EngineFixture::TearDown();
    }
    // World x seen at the right edge of the screen, 10 m in front.
    float rightEdgeAt10m() const { return cam->ScreenToWorldPoint({float(Screen::width()), Screen::height() * 0.5f, 10}).x; }
    Camera* cam = nullptr;
};

// A level framed at 9:16 shows the same width on every taller phone; wider
// screens keep the vertical field of view.
TEST_F(CameraFitTest, TallerScreensKeepTheWidthOfNineBySixteen) {
    Screen::set(1080, 1920);
    const float width916 = rightEdgeAt10m();
    EXPECT_FLOAT_EQ(cam->verticalFieldOfView(cam->aspect()), 60);

    struct Case { int w, h; bool widens; };
    for (Case c : {Case{1080, 2340, true}, Case{1080, 2400, true}, Case{1440, 3360, true}, Case{1080, 1920, false},
                   Case{1200, 1920, false}}) {
        Screen::set(c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        if (c.widens) {
            EXPECT_NEAR(rightEdgeAt10m(), width916, 1e-3f);
            EXPECT_GT(cam->verticalFieldOfView(cam->aspect()), 60);
        } else {
            EXPECT_FLOAT_EQ(cam->verticalFieldOfView(cam->aspect()), 60);
        }
        // Picking and drawing agree: the edge pixel's ray goes through the edge point.
        Vec3 edge = cam->ScreenToWorldPoint({float(c.w), c.h * 0.5f, 10});
        Vec3 back = cam->WorldToScreenPoint(edge);
        EXPECT_NEAR(back.x, float(c.w), 0.5f);
        Vec4 clip = cam->projectionMatrix() * cam->viewMatrix() * Vec4(edge, 1);
        EXPECT_NEAR(clip.x / clip.w, 1, 1e-3f);
    }
    cam->fitAspect = 0;
    Screen::set(1080, 2340);
    EXPECT_FLOAT_EQ(cam->verticalFieldOfView(cam->aspect()), 60) << "0 keeps the vertical field of view";
}

}  // namespace
