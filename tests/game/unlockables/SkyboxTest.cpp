// The theme's sky and floor colour, and the sky contrast.
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "tests/game/flow/GameFlowFixture.h"

namespace {

class Sky : public GameFlowFixture {
protected:
    // The name is given to the asset and also to the material itself, because the tests identify
    // the current sky by the material's own name.
    static GameManager::SkyboxData entry(ThemeType t, const std::string& name, Color floor) {
        GameManager::SkyboxData d;
        d.themeType = t;
        d.skyBoxMaterial = Asset<Material>{name, std::make_shared<Material>("Skybox")};
        d.skyBoxMaterial->name = name;
        d.floorColor = floor;
        return d;
    }
    // Passing false leaves the ground without a MeshRenderer, the case in which there is no floor
    // material to colour. The tests call start() themselves, so they can still change things after
    // this.
    void build(bool floorRenderer = true) {
        makeRemote({});
        makeAds();
        makeGame(1);
        if (floorRenderer) gm->ground->AddComponent<MeshRenderer>();
        gm->skyboxes = {entry(ThemeType::Vanila, "SkyDay", {0.2f, 0.6f, 0.2f, 1}),
                        entry(ThemeType::Zombie, "SkyToxic", {0.3f, 0.3f, 0.1f, 1})};
        // Must be set before start(), which applies it to the sky; the first test reads the same
        // 1.11 back.
        gm->defaultSkyBoxValue = 1.11f;
    }
    // Needs a MeshRenderer on the ground, so it must not be called after build(false).
    Color floorColor() { return gm->ground->GetComponent<MeshRenderer>()->material().GetColor("_Color"); }
};

TEST_F(Sky, SetUpAppliesTheSavedThemeAndTheDefaultContrast) {
    PreferenceStore::SetInt(SavedKeys::Theme, int(ThemeType::Zombie));
    build();
    start();
    ASSERT_NE(RenderSettings::skybox(), nullptr);
    EXPECT_EQ(RenderSettings::skybox()->name, "SkyToxic");
    EXPECT_EQ(floorColor(), Color(0.3f, 0.3f, 0.1f, 1));
    EXPECT_FLOAT_EQ(gm->GetMatrialValue(), 1.11f);
    // The floor change stays on this scene's floor: the shared material is untouched.
    EXPECT_TRUE(gm->ground->GetComponent<MeshRenderer>()->hasPrivateMaterial());
}

TEST_F(Sky, ThemeWithoutAnEntryTakesTheFirst) {
    // build() makes entries for Vanila and Zombie only, so SquidGame has no match and the first
    // entry, SkyDay, is used.
    PreferenceStore::SetInt(SavedKeys::Theme, int(ThemeType::SquidGame));
    build();
    start();
    EXPECT_EQ(RenderSettings::skybox()->name, "SkyDay");
    // Robber has no entry either and gives the Vanila one, while Zombie still finds its own: the
    // fallback must not hide a real match.
    EXPECT_EQ(gm->GetSkybox(ThemeType::Robber).themeType, ThemeType::Vanila);
    EXPECT_EQ(gm->GetSkybox(ThemeType::Zombie).floorColor, Color(0.3f, 0.3f, 0.1f, 1));
}

TEST_F(Sky, ContrastReadsAndWritesTheCurrentSky) {
    build();
    start();
    gm->SetMatrialValue(0.4f);
    // Read from the render settings' material directly, so the setter is checked without relying
    // on the matching getter.
    EXPECT_FLOAT_EQ(RenderSettings::skybox()->GetFloat("_ContrastValue"), 0.4f);
    EXPECT_FLOAT_EQ(gm->GetMatrialValue(), 0.4f);
    // A sky without the property: reads 0, writes log and change nothing.
    RenderSettings::setSkybox(std::make_shared<Material>("Unlit"));
    EXPECT_FLOAT_EQ(gm->GetMatrialValue(), 0.f);
    // The same line may already be in the log from set-up, so the test looks for one more rather
    // than for exactly one.
    int before = logged(LogKind::Info, "NO Such Varible Found!");
    gm->SetMatrialValue(2.f);
    EXPECT_EQ(logged(LogKind::Info, "NO Such Varible Found!"), before + 1);
}

TEST_F(Sky, FloorWithoutAMaterialLogsAndGoesOn) {
    build(false);
    start();
    // The missing floor renderer is logged, yet the sky is still applied and the level still
    // created: set-up must not stop at this step.
    EXPECT_GE(logged(LogKind::Info, "NO Such Varible Found!"), 1);
    EXPECT_EQ(RenderSettings::skybox()->name, "SkyDay");
    EXPECT_TRUE(gm->currentLevel);
}

}  // namespace
