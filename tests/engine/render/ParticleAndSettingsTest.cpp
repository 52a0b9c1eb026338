#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class ParticleTest : public testing_support::EngineFixture {};

TEST_F(ParticleTest, BurstsLiveTheirLifetimeAndLoopsKeepEmitting) {
    auto* o = make("Confetti");
    o->SetActive(false);
    auto* p = o->AddComponent<ParticleSystem>();
    p->preset = ParticlePreset::Confetti;
    p->Awake();
    o->SetActive(true);  // switched on: plays
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), p->burst);
    seconds(p->lifetime.y + 0.5);
    EXPECT_EQ(p->particleCount(), 0) << "every particle has died";
    EXPECT_FALSE(p->isPlaying());

    auto* f = make("Fire")->AddComponent<ParticleSystem>();
    f->applyPreset(ParticlePreset::Fire);
    f->Play();
    seconds(3);
    EXPECT_GT(f->particleCount(), 10);
    f->Stop();
    seconds(f->lifetime.y + 0.1);
    EXPECT_EQ(f->particleCount(), 0);
    f->Emit(5);
    EXPECT_EQ(f->particleCount(), 5);
    f->gameObject().SetActive(false);
    EXPECT_EQ(f->particleCount(), 0) << "switched off: cleared";
}

TEST(RenderSettingsTest, SceneSectionAppliesAndNamesBadKeys) {
    RenderSettingsData d;
    std::string err;
    ASSERT_TRUE(d.apply(nlohmann::json::parse(R"({"fog": true, "fogMode": "ExponentialSquared",
        "fogColor": "#102030", "fogDensity": 0.05, "ambientSky": [0.5, 0.5, 0.6]})"), err)) << err;
    EXPECT_TRUE(d.fog);
    EXPECT_EQ(d.fogMode, FogMode::ExponentialSquared);
    EXPECT_FALSE(d.fogColorFromSky);
    EXPECT_NEAR(d.fogColor.g, 32 / 255.f, 1e-4f);
    EXPECT_FLOAT_EQ(d.fogDensity, 0.05f);
    for (const char* bad : {R"({"fogg": true})", R"({"fog": "yes"})", R"({"fogMode": "Thick"})", R"({"fogColor": "#12"})"}) {
        std::string e;
        RenderSettingsData x;
        EXPECT_FALSE(x.apply(nlohmann::json::parse(bad), e)) << bad;
        EXPECT_NE(e.find("render settings"), std::string::npos) << e;
    }
}

}  // namespace

#include "engine/animation/SkinnedMesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

class SkinnedTest : public testing_support::EngineFixture {};

TEST_F(SkinnedTest, BlendShapeWeightsReshapeTheDrawnMesh) {
    auto* o = make("Body");
    auto* r = o->AddComponent<SkinnedMeshRenderer>();
    r->mesh = Assets::get<Mesh>("Torso");
    r->Awake();
    ASSERT_EQ(r->blendShapeCount(), 1);
    EXPECT_EQ(r->drawMesh(), r->mesh.get()) << "no weight: the shared mesh";
    float width0 = r->drawMesh()->bounds().size().x;
    r->SetBlendShapeWeight(0, 100);
    EXPECT_FLOAT_EQ(o->GetComponent<SkinnedMesh>()->GetBlendShapeWeight(0), 100);
    Mesh* shaped = r->drawMesh();
    EXPECT_NE(shaped, r->mesh.get());
    EXPECT_GT(shaped->bounds().size().x, width0 * 1.1f) << "fuller hips";
    EXPECT_EQ(r->drawMesh(), shaped) << "reused while the weights stay";
    r->SetBlendShapeWeight(0, 0);
    EXPECT_EQ(r->drawMesh(), r->mesh.get());
}

}  // namespace

#include "engine/render/Texture.h"

namespace {

TEST(TextureTest, PngRoundTripKeepsRowsBottomUp) {
    testing_support::TempDir dir;
    // 2x2 image written top row first: red, green / blue, white.
    const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string path = dir.str() + "/t.png";
    ASSERT_TRUE(Texture::writePng(path, 2, 2, px));
    std::string err;
    auto t = Texture::loadFile(path, err);
    ASSERT_TRUE(t) << err;
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->at(0, 0)[2], 255) << "row 0 is the bottom row (blue)";
    EXPECT_EQ(t->at(0, 1)[0], 255) << "row 1 is the top row (red)";
    EXPECT_FALSE(Texture::loadFile(dir.str() + "/missing.png", err));
    EXPECT_NE(err.find("missing.png"), std::string::npos);
}

}  // namespace
