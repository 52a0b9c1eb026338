#include <gtest/gtest.h>

#include "engine/render/RenderSettings.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using testing_support::Pixel;

namespace {

class RendererTest : public testing_support::RenderFixture {
protected:
    // A floor, a red ball on it, a camera behind and above looking at it.
    void scene() {
        cam = addCamera({0, 2, -6}, {12, 0, 0});
        addLight();
        floor = addMesh("Floor", "Plane", {0, 0, 0}, Color(0.2f, 0.7f, 0.3f), {10, 1, 10});
        ball = addMesh("Ball", "Sphere", {0, 0.5f, 0}, Color(0.9f, 0.1f, 0.1f));
    }
    Camera* cam = nullptr;
    MeshRenderer* floor = nullptr;
    MeshRenderer* ball = nullptr;
};

TEST_F(RendererTest, SkyAboveFloorBelowBallWhereItStands) {
    scene();
    shoot();
    save("/tmp/render-basic.png");
    Pixel sky = at(W / 2, H - 5);
    EXPECT_GT(sky.b, sky.r) << "sky is blue at the top";
    EXPECT_GT(sky.b, 150);
    Pixel ground = at(W / 2, 5);
    EXPECT_GT(ground.g, ground.r + 40) << "floor is green at the bottom";
    Vec3 s = cam->WorldToScreenPoint({0, 0.5f, 0});
    Pixel b = at(int(s.x), int(s.y));
    EXPECT_GT(b.r, b.g + 60) << "the ball is red where it stands";
}

}  // namespace
