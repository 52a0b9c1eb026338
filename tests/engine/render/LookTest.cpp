// Renders a small game-like scene with UI and particles for eyeballing
// (/tmp/render-look.png) and checks that each layer shows.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// It adds nothing to the fixture and only gives the test below its own suite name.
class LookTest : public testing_support::RenderFixture {};

TEST_F(LookTest, SceneWithUiShowsEveryLayer) {
    addCamera({0, 2.2f, -5}, {14, 0, 0});
    addLight({50, -30, 0});
    addMesh("Floor", "Plane", {0, 0, 0}, Color(0.95f, 0.75f, 0.45f), {10, 1, 10});
    // A stick figure from capsules and spheres.
    Color body(0.25f, 0.55f, 0.95f);
    addMesh("Torso", "Capsule", {0, 1.1f, 2}, body, {0.45f, 0.35f, 0.3f});
    addMesh("Head", "Sphere", {0, 1.75f, 2}, Color(1, 0.85f, 0.7f), {0.4f, 0.4f, 0.4f});
    addMesh("LegL", "Capsule", {-0.13f, 0.4f, 2}, body, {0.16f, 0.4f, 0.16f});
    addMesh("LegR", "Capsule", {0.13f, 0.4f, 2}, body, {0.16f, 0.4f, 0.16f});
    addMesh("Box", "Box", {1.4f, 0.5f, 3}, Color(0.9f, 0.3f, 0.3f));
    addMesh("Far", "Cylinder", {-3, 1, 12}, Color(0.5f, 0.9f, 0.5f), {1, 1, 1});
    RenderSettings::setFog(true);
    // The camera stands at z -5, so the figure at z 2 is 7 units ahead, just short of the fog's
    // start at 8. The cylinder at z 12 is 17 units ahead, past the start, so the picture shows
    // both clear and fogged objects.
    RenderSettings::setFogDistances(8, 60);

    auto* fx = make("Confetti");
    fx->transform().setPosition({0, 1, 2});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->applyPreset(ParticlePreset::Confetti);
    ps->Play();
    // Stepping before the shot ages the burst, so the picture shows confetti in flight and not
    // bunched at its origin.
    for (int i = 0; i < 20; ++i) engine->Step();

    auto* cv = make("Canvas");
    cv->AddComponent<Canvas>();
    auto* level = make("LevelText", &cv->transform());
    auto* lr = level->AddComponent<RectTransform>();
    // Anchor and pivot both sit at the top centre, so the offset of -120 hangs the rect down from
    // the canvas top: with a height of 160 it covers 120 to 280 units below the edge.
    lr->anchorMin = lr->anchorMax = {0.5f, 1};
    lr->pivot = {0.5f, 1};
    lr->anchoredPosition = {0, -120};
    lr->sizeDelta = {900, 160};
    auto* lt = level->AddComponent<Text>();
    lt->text = "Level: 12";
    lt->fontSize = 110;
    lt->bold = true;
    level->AddComponent<Outline>()->effectDistance = {5, -5};

    auto* btn = make("Button", &cv->transform());
    auto* br = btn->AddComponent<RectTransform>();
    br->anchorMin = br->anchorMax = {0.5f, 0};
    br->anchoredPosition = {0, 260};
    br->sizeDelta = {620, 190};
    auto* img = btn->AddComponent<Image>();
    img->sprite = Assets::get<Sprite>("Pill");
    // Sliced drawing keeps the sprite's corners and stretches its middle, so the round ends keep
    // their shape at 620 x 190.
    img->type = ImageType::Sliced;
    img->color = Color(0.2f, 0.8f, 0.35f);
    btn->AddComponent<Button>();
    auto* label = make("Label", &btn->transform());
    auto* lbr = label->AddComponent<RectTransform>();
    // Anchors at opposite corners tie the label to the button's rect, and a sizeDelta of zero adds
    // nothing to it, so the label is as large as the button.
    lbr->anchorMin = {0, 0};
    lbr->anchorMax = {1, 1};
    lbr->sizeDelta = {0, 0};
    auto* bt = label->AddComponent<Text>();
    bt->text = "next";
    bt->upperCase = true;
    bt->bold = true;
    bt->fontSize = 80;
    auto* sh = label->AddComponent<Shadow>();
    sh->effectDistance = {0, -6};
    sh->effectColor = {0, 0.3f, 0.1f, 0.8f};

    auto* star = make("Star", &cv->transform());
    auto* sr = star->AddComponent<RectTransform>();
    sr->anchorMin = sr->anchorMax = {1, 1};
    // Offsets run from the anchor, so the star in the right corner needs a negative x to move
    // inward, while the lock in the left corner needs a positive one.
    sr->anchoredPosition = {-120, -330};
    sr->sizeDelta = {150, 150};
    star->AddComponent<Image>()->sprite = Assets::get<Sprite>("Star");
    star->GetComponent<Image>()->color = Color(1, 0.8f, 0.1f);
    auto* lock = make("Lock", &cv->transform());
    auto* lk = lock->AddComponent<RectTransform>();
    lk->anchorMin = lk->anchorMax = {0, 1};
    lk->anchoredPosition = {120, -330};
    lk->sizeDelta = {130, 130};
    lock->AddComponent<Image>()->sprite = Assets::get<Sprite>("Lock");

    // The whole scene must exist before this call, because the pixels read below are those of this
    // single frame.
    shoot();
    save("/tmp/render-look.png");
    // The button's green where it stands.
    Vec4 r = br->screenRect();
    // The rect holds x, y, width and height, so r.w / 2 is half the height. Sampling 20 pixels in
    // from the left edge avoids the middle, where the label's letters could cover the green.
    testing_support::Pixel b = at(int(r.x + 20), int(r.y + r.w / 2));
    EXPECT_GT(b.g, b.r + 60);
    // The level text's white inside its outline, near the top.
    bool white = false, dark = false;
    Vec4 t = lr->screenRect();
    // Where the glyphs fall depends on the font, so the scan takes the whole row at mid height and
    // needs just one white and one dark pixel somewhere on it.
    for (int x = int(t.x); x < int(t.x + t.z); ++x) {
        testing_support::Pixel p = at(x, int(t.y + t.w / 2));
        white |= p.r > 240 && p.g > 240 && p.b > 240;
        dark |= p.r < 40 && p.g < 40 && p.b < 40;
    }
    EXPECT_TRUE(white && dark) << "outlined white text";
    EXPECT_GT(renderer().stats().drawCalls, 5);
}

}  // namespace

#include <filesystem>

namespace {

// No window is needed here, since the test asks the renderer for colours and reads no pixels. It
// takes the shipped content configuration so that the real skybox materials can be loaded.
class HorizonTest : public testing_support::EngineFixture {
protected:
    engine::EngineConfig config() override { return shippedContent(); }
};

// Fully fogged far ground takes the fog colour; the sky's first row above the
// horizon (and the sky band below it, past the floor's edge) must be the same
// colour, or a seam shows along the horizon.
TEST_F(HorizonTest, FogMeetsTheSkyAtTheHorizonForEverySkybox) {
    auto& r = engine->service<Renderer>();
    RenderSettings::setFog(true);
    int skies = 0;
    // Listing the folder means a newly added skybox is tested without an edit here.
    for (auto& e : std::filesystem::directory_iterator(std::string(KB_CONTENT_DIR) + "/materials/level")) {
        std::string stem = e.path().stem().string();
        // With a start position of 0, rfind can match only at the beginning, so this keeps stems
        // that start with "Sky" and skips those that merely contain it.
        if (stem.rfind("Sky", 0) != 0) continue;
        ++skies;
        RenderSettings::setSkybox(Assets::get<Material>("level/" + stem));
        // Read again for each skybox, after it is set, because the fog can take its colour from
        // the sky.
        Color fog = r.effectiveFogColor();
        // Directions about 0.1 degree above and below the horizon.
        for (float y : {0.002f, -0.002f}) {
            Color sky = r.skyColor({0, y, 1});
            float d = std::max({std::fabs(fog.r - sky.r), std::fabs(fog.g - sky.g), std::fabs(fog.b - sky.b)});
            // The largest channel difference must stay under 3 steps of 255: 0.01 gives 2.55 and
            // passes, 0.012 gives 3.06 and fails.
            EXPECT_LT(d * 255, 3.f) << stem << ": fog and sky differ by " << d * 255 << "/255 at y " << y;
        }
    }
    // Without a minimum, a folder with no matching names would pass with nothing compared.
    EXPECT_GE(skies, 8) << "every theme's skybox";
}

}  // namespace
