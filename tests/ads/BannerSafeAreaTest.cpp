/*
 * Checks that a shown bottom banner lifts the canvas children anchored to the bottom edge, leaves
 * centre and top children where they are, and gives the space back once the banner is destroyed.
 */
#include "ads/BannerSafeArea.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/SandboxMediation.h"
#include "tests/support/EngineFixture.h"

namespace {

class BannerSafeAreaTest : public testing_support::EngineFixture {
protected:
    engine::RectTransform* child(engine::SceneObject* canvas, const char* name, engine::Vec2 anchor, float y) {
        auto* r = make(name, &canvas->transform())->AddComponent<engine::RectTransform>();
        // Both anchors sit on one point, so the rect does not stretch and y is a plain offset from
        // that point.
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = {0, y};
        return r;
    }
};

TEST_F(BannerSafeAreaTest, BottomChildrenRiseAboveAShownBannerAndComeBackWhenItGoes) {
    engine::Screen::set(1080, 1920);
    SandboxMediation::Config c;
    // With no start or load delay in the sandbox, a few frames are enough and no time has to be
    // played.
    c.initSeconds = 0;
    c.banner.loadSeconds = 0;
    auto& s = static_cast<SandboxMediation&>(engine->service<MediationHost>().install(std::make_unique<SandboxMediation>(*engine, c)));
    s.init("1c0f9e3a7");
    engine::SceneObject* canvas = make("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* bottom = child(canvas, "Skip", {1, 0}, 250);
    auto* middle = child(canvas, "Title", {0.5f, 0.5f}, 380);
    auto* top = child(canvas, "Level", {0.5f, 1}, -70);
    canvas->AddComponent<BannerSafeArea>();
    frames(2);
    s.loadBanner(BannerSize::standard(), BannerPosition::Bottom);
    frames(3);
    s.displayBanner();
    frames(1);
    // 50 dp on a 360 dp screen 1080 px wide: 150 px; the canvas scale is 1 at 1080 x 1920.
    EXPECT_FLOAT_EQ(bottom->anchoredPosition.y, 400);
    EXPECT_FLOAT_EQ(middle->anchoredPosition.y, 380);
    EXPECT_FLOAT_EQ(top->anchoredPosition.y, -70);
    // The child returns to exactly 250, which is 400 less the 150 added, so the shift leaves
    // nothing behind.
    s.destroyBanner();
    frames(1);
    EXPECT_FLOAT_EQ(bottom->anchoredPosition.y, 250);
}

}  // namespace
