// The weapon demonstration aims at the preview's opponent on every screen.
#include <gtest/gtest.h>

#include "engine/Prelude.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/ViewportMarker.h"
#include "game/opponents/OpponentScript.h"
#include "tests/support/EngineFixture.h"

namespace {

class DemoAim : public testing_support::EngineFixture {
protected:
    EngineConfig config() override { return shippedContent(); }
};

TEST_F(DemoAim, TheMarkerLandsOnThePreviewOpponentOnEveryScreen) {
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    frames(2);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->mousePosition && gm->previewLevelObj);
    ASSERT_NE(gm->mousePosition->GetComponent<ViewportMarker>(), nullptr);
    // The marker is judged against the preview level, so that level has to be in play before any
    // ray is cast.
    gm->StartCustomLevel(gm->previewLevelObj.get(), false);
    frames(2);
    Camera* cam = gm->playerCamera->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    struct Size {
        int w, h;
    };
    // Three sizes share the 9:16 shape at different resolutions; 1080x2340 is taller, which
    // changes how the view is framed.
    for (Size s : {Size{540, 960}, Size{1080, 1920}, Size{1080, 2340}, Size{720, 1280}}) {
        Screen::set(s.w, s.h);
        // A frame has to pass after the resize before the marker's position is read for the new
        // size.
        frames(1);
        Vec3 marker = gm->mousePosition->position();
        // The marker's position is in screen pixels: at 540 wide it must lie within half a pixel
        // of x = 270. Its height is left to the ray below.
        EXPECT_NEAR(marker.x, s.w * 0.5f, 0.5f) << s.w << "x" << s.h;
        RaycastHit hit;
        // Every layer: the opponent's bodies are ones the aim ray passes through.
        ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(marker), hit, 30.f, -1)) << s.w << "x" << s.h << ": into the sky";
        ASSERT_TRUE(hit.collider);
        // The collider hit may belong to a body part, so the opponent is looked for up its
        // parents.
        EXPECT_NE(hit.collider->GetComponentInParent<OpponentScript>(), nullptr)
            << s.w << "x" << s.h << ": aims at " << hit.collider->gameObject().path();
    }
}

}  // namespace
