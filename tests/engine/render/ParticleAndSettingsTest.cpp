/*
 * Checks particle lifetimes, the reading and writing of render settings, blend-shaped meshes and
 * PNG textures. The particle and skinned mesh tests run inside an engine from the fixture, and the
 * particle test moves its clock with seconds(). The settings and texture tests use plain TEST,
 * since they work on data and files alone. Settings pass through RecordCodec, which fills a struct
 * from JSON and returns a list of error messages, empty on success.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/RecordCodec.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class ParticleTest : public testing_support::EngineFixture {};

TEST_F(ParticleTest, BurstsLiveTheirLifetimeAndLoopsKeepEmitting) {
    auto* o = make("Confetti");
    // Switched off before the component is added, so the preset is in place before anything plays
    // and the switch-on below is what starts the burst.
    o->SetActive(false);
    auto* p = o->AddComponent<ParticleSystem>();
    p->preset = ParticlePreset::Confetti;
    p->Awake();
    o->SetActive(true);  // switched on: plays
    EXPECT_TRUE(p->isPlaying());
    // No time has passed since the switch-on, so the whole burst must appear at once.
    EXPECT_EQ(p->particleCount(), p->burst);
    // lifetime.y is the longest life a particle can get, and the extra half second leaves room for
    // the last step.
    seconds(p->lifetime.y + 0.5);
    EXPECT_EQ(p->particleCount(), 0) << "every particle has died";
    EXPECT_FALSE(p->isPlaying());

    auto* f = make("Fire")->AddComponent<ParticleSystem>();
    f->applyPreset(ParticlePreset::Fire);
    f->Play();
    seconds(3);
    EXPECT_GT(f->particleCount(), 10);
    // Once stopped it emits nothing new, so the count must run down to zero within the longest
    // lifetime.
    f->Stop();
    seconds(f->lifetime.y + 0.1);
    EXPECT_EQ(f->particleCount(), 0);
    // Emit adds particles directly, even while the system is stopped.
    f->Emit(5);
    EXPECT_EQ(f->particleCount(), 5);
    f->gameObject().SetActive(false);
    EXPECT_EQ(f->particleCount(), 0) << "switched off: cleared";
}

TEST(RenderSettingsTest, SceneSectionAppliesAndNamesBadKeys) {
    RenderSettingsData d;
    auto errors = RecordCodec::read(d, nlohmann::json::parse(R"({"fog": true, "fogMode": "ExponentialSquared",
        "fogColor": "#102030", "fogDensity": 0.05, "ambientSky": [0.5, 0.5, 0.6]})"), "scene S: settings.render");
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(d.fog);
    EXPECT_EQ(d.fogMode, FogMode::ExponentialSquared);
    EXPECT_FALSE(d.fogColor.fromSky);
    // The green byte of #102030 is hex 20, which is 32, so the channel is 32 / 255, about 0.125.
    EXPECT_NEAR(d.fogColor.color.g, 32 / 255.f, 1e-4f);
    EXPECT_FLOAT_EQ(d.fogDensity, 0.05f);
    // The array gave three numbers, and the missing alpha becomes 1.
    EXPECT_FLOAT_EQ(d.ambientSky.a, 1);
    // Written and read back, "sky" included, it is the same section (no
    // skybox: assets load inside an engine).
    RenderSettingsData back;
    // It starts as the opposite of d, so the comparison below fails if reading "sky" doesn't set
    // the flag.
    back.fogColor.fromSky = false;
    d.fogColor.fromSky = true;
    auto written = RecordCodec::write(d);
    written.erase("skybox");
    // Dumping to text and parsing again takes the section through the same form a file would have.
    auto readBack = RecordCodec::read(back, nlohmann::json::parse(written.dump()), "");
    EXPECT_TRUE(readBack.empty()) << readBack.front();
    // Comparing the written JSON covers every written member at once. The skybox matches too,
    // since neither struct ever had one set.
    EXPECT_EQ(RecordCodec::write(back), RecordCodec::write(d));

    // The baseline for the cases below: a rejected value must leave the struct writing exactly
    // this.
    const auto defaults = RecordCodec::write(RenderSettingsData{});
    // The full message is compared, so adding a settings member or rewording an error means
    // updating this table.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"fogg": true})", "scene S: settings.render: unknown entry \"fogg\" (expected skybox, fog, fogMode, fogColor, "
                              "fogStart, fogEnd, fogDensity, ambientSky, ambientGround, shadowDistance)"},
        {R"({"fog": "yes"})", "scene S: settings.render: fog: expected true or false, got \"yes\""},
        {R"({"fogMode": "Thick"})",
         "scene S: settings.render: fogMode: unknown value \"Thick\" (expected one of Linear, Exponential, ExponentialSquared)"},
        {R"({"fogColor": "#12"})", "scene S: settings.render: fogColor: expected a colour \"#RRGGBB\" or [r, g, b, a], got \"#12\""},
        {R"({"fogColor": "Sky"})", "scene S: settings.render: fogColor: expected \"sky\" or a colour \"#RRGGBB\", got \"Sky\""},
        {R"({"fogColor": [1, 2]})", "scene S: settings.render: fogColor: expected an array of 4 numbers, got [1,2]"},
        {R"({"fogDensity": -0.1})", "scene S: settings.render: fogDensity: -0.1 is out of range: expected 0..10 1/m"},
        {R"({"fogEnd": "far"})", "scene S: settings.render: fogEnd: expected a number, got string"},
        {R"({"shadowDistance": 1e6})", "scene S: settings.render: shadowDistance: 1e+06 is out of range: expected 0..100000 m"},
        {R"({"skybox": 3})", "scene S: settings.render: skybox: expected an asset name, got 3"},
        {R"([])", "scene S: settings.render: expected an object for RenderSettingsData, got array"},
    };
    for (auto& c : cases) {
        RenderSettingsData x;
        auto e = RecordCodec::read(x, nlohmann::json::parse(c.json), "scene S: settings.render");
        // This has to stop the test on a wrong count, because the next line reads e[0].
        ASSERT_EQ(e.size(), 1u) << c.json;
        EXPECT_EQ(e[0], c.error);
        EXPECT_EQ(RecordCodec::write(x), defaults) << c.json << ": the bad member keeps its value";
    }
    // A bad member stops no other.
    RenderSettingsData x;
    // One entry of three is bad: -5 is refused, so fogStart stays at its default of 25 while the
    // other two are applied.
    EXPECT_EQ(RecordCodec::read(x, nlohmann::json::parse(R"({"fogStart": -5, "fog": true, "fogEnd": 60})"), "").size(), 1u);
    EXPECT_TRUE(x.fog);
    EXPECT_FLOAT_EQ(x.fogStart, 25);
    EXPECT_FLOAT_EQ(x.fogEnd, 60);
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
    // Called by hand once the mesh is assigned, so that the component wakes with its mesh in
    // place.
    r->Awake();
    ASSERT_EQ(r->blendShapeCount(), 1);
    EXPECT_EQ(r->drawMesh(), r->mesh.get()) << "no weight: the shared mesh";
    // Measured before any weight is set, as the base for the comparison below.
    float width0 = r->drawMesh()->bounds().size().x;
    r->SetBlendShapeWeight(0, 100);
    // The test never adds a SkinnedMesh itself, so this also shows that the renderer's object has
    // one and that the weight reaches it.
    EXPECT_FLOAT_EQ(o->GetComponent<SkinnedMesh>()->GetBlendShapeWeight(0), 100);
    Mesh* shaped = r->drawMesh();
    EXPECT_NE(shaped, r->mesh.get());
    // The shape must widen the mesh by more than a tenth: a width of 0.40 has to grow past 0.44.
    EXPECT_GT(shaped->bounds().size().x, width0 * 1.1f) << "fuller hips";
    // The same pointer means the shaped mesh was not replaced between two draws with equal
    // weights.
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
    // writePng takes the top row first, while a loaded texture counts rows from the bottom, so
    // loading has to flip them.
    ASSERT_TRUE(Texture::writePng(path, 2, 2, px));
    std::string err;
    auto t = Texture::loadFile(path, err);
    ASSERT_TRUE(t) << err;
    EXPECT_EQ(t->width, 2);
    // Index 2 is the blue byte. Without the flip this would be the red pixel, whose blue byte is
    // 0.
    EXPECT_EQ(t->at(0, 0)[2], 255) << "row 0 is the bottom row (blue)";
    EXPECT_EQ(t->at(0, 1)[0], 255) << "row 1 is the top row (red)";
    // A failed load returns null, and the message must name the file.
    EXPECT_FALSE(Texture::loadFile(dir.str() + "/missing.png", err));
    EXPECT_NE(err.find("missing.png"), std::string::npos);
}

}  // namespace
