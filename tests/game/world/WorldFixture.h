#pragma once
// The shipped game scene with world mode's content, on the manual clock:
// saved progress set before the scene starts, helpers to reach the browser,
// a building level and its cutscene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Prelude.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/VirtualCamera.h"
#include "game/flow/GameManager.h"
#include "game/flow/SavedKeys.h"
#include "game/world/LevelManager_LvlCutscene.h"
#include "game/world/LevelManager_WorldMode.h"
#include "game/world/WorldCameraControl.h"
#include "tests/support/EngineFixture.h"

class WorldFixture : public testing_support::EngineFixture {
protected:
    engine::EngineConfig config() override { return shippedContent(); }
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::set(1080, 1920);
        Log::onMessage().add(this, [this](const std::string& m, LogKind) { logs.push_back(m); });
    }
    void TearDown() override {
        Log::onMessage().removeAll(this);
        EngineFixture::TearDown();
    }

    // A new engine and store, for table-driven cases that each need one.
    void fresh() {
        TearDown();
        logs.clear();
        SetUp();
    }

    // The game scene at level number `level` with `completed` buildings done.
    GameManager* startAt(int level, int completed = 0, int listIndex = 3) {
        PreferenceStore::SetInt(SavedKeys::levleNo_UI, level);
        PreferenceStore::SetInt(SavedKeys::levelNo, listIndex);
        PreferenceStore::SetInt(SavedKeys::completedBuildings, completed);
        EXPECT_TRUE(engine->LoadSceneNow("GameScene"));
        frames(2);
        gm = GameManager::instance.get();
        EXPECT_NE(gm, nullptr);
        return gm;
    }
    void openWorld() {
        gm->StartWorld();
        frames(1);
    }
    WorldCameraControl* browser() const {
        return gm->currentLevel ? gm->currentLevel->gameObject().GetComponent<WorldCameraControl>() : nullptr;
    }
    LevelManager_WorldMode* building() const {
        return gm->currentLevel ? gm->currentLevel->gameObject().GetComponent<LevelManager_WorldMode>() : nullptr;
    }
    LevelManager_LvlCutscene* cutscene() const {
        return gm->currentLevel ? gm->currentLevel->gameObject().GetComponent<LevelManager_LvlCutscene>() : nullptr;
    }
    bool playShown() const {
        WorldCameraControl* b = browser();
        return b && b->playBtn && b->playBtn->activeSelf();
    }
    int currentNumber() const {
        const BuildingData* c = browser() ? browser()->current() : nullptr;
        return c ? c->buildingNumber : -1;
    }
    // Runs until the play button shows (at most `limit` seconds); the time it took.
    double untilPlay(double limit = 15) {
        double t0 = Time::time();
        while (!playShown() && Time::time() - t0 < limit) frames(1);
        return Time::time() - t0;
    }
    // From the browser: the selected building's level, won.
    void playAndWin() {
        ASSERT_TRUE(playShown());
        browser()->PlayLvlBtn();
        frames(2);
        ASSERT_NE(building(), nullptr);
        int n = building()->totalEnemies;
        for (int i = 0; i < n; ++i) building()->ManageEnemies();
    }
    int logged(const std::string& part) const {
        return int(std::count_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    static int saved(const char* key, int def = 0) { return PreferenceStore::GetInt(key, def); }
    static float contrast() {
        Material* sky = RenderSettings::skybox();
        return sky ? sky->GetFloat("_ContrastValue") : -1.f;
    }

    GameManager* gm = nullptr;
    std::vector<std::string> logs;
};
