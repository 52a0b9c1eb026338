// The launch splash stays through the consent and plug-in scenes and goes
// when the game scene is the active one; its bar only moves forward.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Prelude.h"
#include "shell/SplashScreen.h"
#include "tests/support/EngineFixture.h"

namespace {

// Writes three scenes, of which Consent alone carries the splash object. A splash found after a
// later load can therefore only be the one that survived.
class SplashScreenTest : public testing_support::EngineFixture {
protected:
    engine::EngineConfig config() override {
        std::filesystem::create_directories(dir.path / "scenes");
        for (const char* s : {"Consent", "Plugin", "GameScene"})
            std::ofstream(dir.path / "scenes" / (std::string(s) + ".json")) << R"({"name": ")" << s << R"(", "objects": [)"
                                                                              << (std::string(s) == "Consent" ? kSplash : "")
                                                                              << "]}";
        engine::EngineConfig c;
        c.contentDir = dir.str();
        return c;
    }
    // barFill is a path from the root object down to its child, so renaming either object here
    // breaks the link to the bar.
    static constexpr const char* kSplash = R"({"name": "Splash", "components": [{"type": "SplashScreen", "barFill": "Splash/Fill"}],
        "children": [{"name": "Fill", "components": [{"type": "RectTransform"}]}]})";
    testing_support::TempDir dir;
};

TEST_F(SplashScreenTest, StaysThroughThePluginSceneAndGoesWithTheGameScene) {
    ASSERT_TRUE(engine->LoadSceneNow("Consent"));
    SceneObject* splash = engine->FindObject("Splash");
    ASSERT_TRUE(splash);
    // The reference turns false once the component is destroyed, which the raw splash pointer
    // cannot show. That is why the later checks go through s.
    Ref<SplashScreen> s(splash->GetComponent<SplashScreen>());
    float before = s->progress();
    EXPECT_GT(before, 0) << "drawn from the first frame";
    seconds(1);
    ASSERT_TRUE(engine->LoadSceneNow("Plugin"));
    seconds(1);
    ASSERT_TRUE(s) << "survives the scene load";
    // Progress has to grow across the scene load, so the bar may neither restart nor stand still
    // when Plugin comes in.
    EXPECT_GT(s->progress(), before);
    EXPECT_LT(s->progress(), 1) << "never done before the game";
    ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
    // Removal is not expected within the load call itself; these frames let the splash notice the
    // active scene and go.
    frames(2);
    EXPECT_FALSE(s);
    EXPECT_FALSE(engine->FindObject("Splash"));
}

}  // namespace
