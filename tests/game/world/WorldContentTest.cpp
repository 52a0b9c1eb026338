// The shipped world content: five buildings in the order the browser's
// position formula expects, each with its own level (whose enemy count
// matches its opponents) and its own cutscene.
#include <set>

#include "engine/render/MeshRenderer.h"
#include "game/opponents/OpponentScript.h"
#include "tests/game/world/WorldFixture.h"

namespace {

class WorldContent : public WorldFixture {};

TEST_F(WorldContent, FiveBuildingsEachWithItsOwnLevelAndCutscene) {
    startAt(1);
    ASSERT_TRUE(gm->worldLevel);
    auto* b = gm->worldLevel.get()->GetComponent<WorldCameraControl>();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->buildings.size(), 5u);
    EXPECT_TRUE(b->mainVC);
    EXPECT_TRUE(b->playBtn);
    std::set<std::string> levels, cutscenes;
    int lastUnlock = -1;
    for (size_t p = 0; p < 5; ++p) {
        const BuildingData& d = b->buildings[4 - p];  // by number, 0 first
        SCOPED_TRACE("building at position " + std::to_string(4 - p));
        EXPECT_EQ(d.buildingNumber, int(p));
        EXPECT_TRUE(d.travelCam);
        EXPECT_TRUE(d.previewCam);
        EXPECT_TRUE(d.UI);
        EXPECT_GE(d.buildingsMeshes.size(), 5u);
        for (const auto& m : d.buildingsMeshes) EXPECT_TRUE(m);
        EXPECT_GT(d.unlockLevel, lastUnlock);
        lastUnlock = d.unlockLevel;
        ASSERT_TRUE(d.level);
        levels.insert(d.level.name);
        auto* lvl = d.level.get()->GetComponent<LevelManager_WorldMode>();
        ASSERT_NE(lvl, nullptr);
        int opponents = int(d.level.get()->GetComponentsInChildren<OpponentScript>(true).size());
        EXPECT_GE(opponents, 1);
        EXPECT_EQ(lvl->totalEnemies, opponents);
        ASSERT_TRUE(lvl->CutsceneLevel);
        cutscenes.insert(lvl->CutsceneLevel.name);
        auto* cs = lvl->CutsceneLevel.get()->GetComponent<LevelManager_LvlCutscene>();
        ASSERT_NE(cs, nullptr);
        EXPECT_FALSE(cs->otherCameras.empty());
        EXPECT_TRUE(cs->congratulationUI);
    }
    EXPECT_EQ(levels.size(), 5u);
    EXPECT_EQ(cutscenes.size(), 5u);
    // Building 0 is open from the first level, so the world button's level
    // (20 by default) always finds a building to play.
    EXPECT_LE(b->buildings[4].unlockLevel, 1);
}

}  // namespace
