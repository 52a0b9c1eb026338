// The content check that keeps every opponent within the shortest arm.
#include "engine/content/ContentChecks.h"
#include "game/combat/ArmController.h"
#include "game/flow/OpponentReachCheck.h"
#include "tests/game/flow/GameFlowFixture.h"

namespace {

class OpponentReach : public GameFlowFixture {
protected:
    // A weapon whose arm reaches `reach` metres; a visual-only arm is a copy
    // that strikes nothing.
    TemplateRef weapon(const char* name, float reach, bool visualOnly = false) {
        SceneObject* w =
            templ({{"name", name},
                   {"components", {{{"type", "WeaponData"}, {"weaponID", name}}}},
                   {"children",
                    {{{"name", "Fist"},
                      {"components", {{{"type", "ArmController"}, {"maxArmLength", reach}, {"onlyVisuals", visualOnly}}}}}}}});
        return ref(w);
    }
    // A game manager whose camera stands where the shipped one does.
    void build() {
        makeGame(0, 0);
        gm->punchesVariations = {weapon("Long", 30), weapon("Shadow", 4, true), weapon("Short", 16)};
        SceneObject* cam = make("Camera");
        cam->transform().setPosition(Vec3(0, 2.9f, -14.6f));
        gm->playerCamera = &cam->transform();
        gm->levels.push_back(ref(templ(
            {{"name", "Near"}, {"components", {{{"type", "LevelManager"}}}}, {"children", {opponent("A", Vec3(0, 0, -3))}}})));
        gm->levels.push_back(ref(templ(
            {{"name", "Deep"},
             {"components", {{{"type", "LevelManager"}, {"totalEnemies", 2}}}},
             {"children", {opponent("B", Vec3(1, 0, 0)), {{"name", "Group"}, {"children", {opponent("C", Vec3(0, 0, 4))}}}}}})));
    }
};

// 16 m is the shortest striking arm; the far opponent (body 18.7 m off) is
// out of it, the one nested in a group is named by its path, and the
// opponent 14.7 m away (inside reach and its half-metre margin) passes.
TEST_F(OpponentReach, NamesEachOpponentBeyondTheShortestArm) {
    build();
    EXPECT_FLOAT_EQ(OpponentReachCheck::shortestReach(*gm), 16);
    auto misses = OpponentReachCheck::misses(*gm);
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_EQ(misses[0].level, "Deep");
    EXPECT_EQ(misses[0].opponent, "Deep/Group/C");
    EXPECT_NEAR(misses[0].distance, 18.7f, 0.05f);
    EXPECT_FLOAT_EQ(misses[0].reach, 16);

    // Through --check-content: an error, which fails the check.
    OpponentReachCheck::registerCheck();
    ContentChecks::report(gm->gameObject(), "scenes/GameScene.json");
    EXPECT_EQ(logged(LogKind::Error, "Deep/Group/C stands 18.7 m from the camera, beyond the shortest arm's 16.0 m"), 1);
    EXPECT_EQ(logged(LogKind::Error, "Near"), 0);
}

TEST_F(OpponentReach, ACatalogueWithoutStrikingArmsChecksNothing) {
    build();
    gm->punchesVariations = {weapon("Shadow", 4, true)};
    EXPECT_EQ(OpponentReachCheck::shortestReach(*gm), 0);
    EXPECT_TRUE(OpponentReachCheck::misses(*gm).empty());
}

}  // namespace
