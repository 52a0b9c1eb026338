// The shipped game on a copy of its content, with the content watch on:
// a level saved while it runs is the level in play at once (progress
// untouched), a weapon's tuning reaches the weapon in play, and a broken
// save keeps the running level with its error reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Prelude.h"
#include "engine/content/ContentReload.h"
#include "engine/content/FileWatcher.h"
#include "game/combat/ArmController.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SavedKeys.h"
#include "game/opponents/OpponentScript.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

class LiveReload : public testing_support::EngineFixture {
protected:
    // Each test edits its own copy of the content, so a saved level or weapon leaves the shipped
    // files as they were.
    EngineConfig config() override {
        fs::copy(KB_CONTENT_DIR, content.path, fs::copy_options::recursive);
        return withContent(content.path.c_str());
    }
    void SetUp() override {
        if (!FileWatcher::supported()) GTEST_SKIP() << "no file notifications on this platform";
        EngineFixture::SetUp();
        // Registered before the scene loads, so the log also holds whatever loading reports. The
        // handler is keyed by the fixture, which is how TearDown finds it again.
        Log::onMessage().add(this, [this](const std::string& m, LogKind) { log.push_back(m); });
        ASSERT_TRUE(engine->LoadSceneNow("GameScene"));
        ASSERT_TRUE(ContentReload::of(*engine).watch());
        frames(2);
        gm = GameManager::instance.get();
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(gm->currentLevel);
    }
    void TearDown() override {
        // The handler writes into this fixture's log, so it must be gone before the fixture is
        // destroyed; a later message would otherwise reach a dead object.
        Log::onMessage().removeAll(this);
        EngineFixture::TearDown();
    }
    fs::path file(const std::string& rel) const { return content.path / rel; }
    nlohmann::json read(const std::string& rel) const { return nlohmann::json::parse(std::ifstream(file(rel))); }
    // As an editor saves: a temporary file renamed over the old one.
    void save(const std::string& rel, const std::string& text) {
        fs::path tmp = file(rel + ".tmp");
        // The stream is a temporary, closed at the end of this statement, so the whole text is
        // written before the rename puts the file under its real name.
        std::ofstream(tmp) << text;
        fs::rename(tmp, file(rel));
    }
    // Level1 with `n` opponents in a row, its enemy count to match.
    void saveLevel1With(int n) {
        nlohmann::json doc = read("resources/Level1.json");
        // Copied before the list is emptied below: the shipped opponent is the pattern for all the
        // new ones, which differ only in name and position.
        nlohmann::json one = doc["children"][0];
        doc["children"] = nlohmann::json::array();
        for (int i = 0; i < n; ++i) {
            one["name"] = "Opponent" + std::to_string(i + 1);
            // The row starts at x = -1.5 and steps by 1.5: three opponents stand at -1.5, 0 and
            // 1.5, all at z = -3.
            one["position"] = {-1.5 + 1.5 * i, 0, -3};
            doc["children"].push_back(one);
        }
        // Relies on the LevelManager being the level's first component. The count has to follow
        // the number of children, or the level would end too early or not by count at all.
        doc["components"][0]["totalEnemies"] = n;
        save("resources/Level1.json", doc.dump(1));
    }
    int opponentsInPlay() const {
        // Inactive opponents count too. The -1 tells a missing level apart from a level that has
        // no opponents.
        return gm->currentLevel ? int(gm->currentLevel->gameObject().GetComponentsInChildren<OpponentScript>(true).size()) : -1;
    }
    // Matches a whole line; the broken-save test looks for a prefix instead, because its message
    // may go on after the expected part.
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    testing_support::TempDir content;
    GameManager* gm = nullptr;
    std::vector<std::string> log;
};

TEST_F(LiveReload, SavedLevelIsTheLevelInPlayAtTheNextFramesWithProgressKept) {
    ASSERT_EQ(gm->currentLevel->gameObject().name(), "Level1");
    ASSERT_EQ(opponentsInPlay(), 1);
    PreferenceStore::SetInt(SavedKeys::Theme, 2);
    PreferenceStore::SetInt("weapon_longreach", 1);  // an unlocked weapon
    int levelNo = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault);
    // Kept only to compare addresses after the reload. The level it points to may be destroyed by
    // then, so it must not be dereferenced.
    LevelManager* before = gm->currentLevel.get();

    saveLevel1With(3);
    frames(2);  // the save's frame, then a quiet one: applied
    ASSERT_TRUE(gm->currentLevel);
    EXPECT_NE(gm->currentLevel.get(), before);
    EXPECT_EQ(opponentsInPlay(), 3);
    EXPECT_EQ(gm->currentLevel->totalEnemies, 3);
    EXPECT_TRUE(logged("content reloaded: " + file("resources/Level1.json").string()));
    EXPECT_EQ(PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault), levelNo);
    EXPECT_EQ(PreferenceStore::GetInt(SavedKeys::Theme, 0), 2);
    EXPECT_EQ(PreferenceStore::GetInt("weapon_longreach", 0), 1);
    // The next start of the level builds from the saved file too.
    gm->RestartLevel();
    frames(2);
    EXPECT_EQ(opponentsInPlay(), 3);
}

TEST_F(LiveReload, BrokenSaveKeepsTheLevelInPlayAndReportsTheErrorUntilMended) {
    LevelManager* running = gm->currentLevel.get();
    nlohmann::json doc = read("resources/Level1.json");
    // Still valid JSON, so the error has to come from reading the field's type and not from the
    // parser.
    doc["components"][0]["totalEnemies"] = "two";
    save("resources/Level1.json", doc.dump(1));
    frames(2);
    EXPECT_EQ(gm->currentLevel.get(), running);
    EXPECT_EQ(opponentsInPlay(), 1);
    auto& reload = ContentReload::of(*engine);
    ASSERT_EQ(reload.errorLines().size(), 1u);
    std::string error = file("resources/Level1.json").string() + ": Level1: LevelManager.totalEnemies: expected a number";
    // rfind with position 0 finds the text only at the very start, so this is a "starts with"
    // test; the line itself is printed on failure.
    EXPECT_EQ(reload.errorLines()[0].rfind(error, 0), 0u) << reload.errorLines()[0];
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](auto& l) { return l.rfind(error, 0) == 0; }));
    // The level list still starts the running template.
    gm->RestartLevel();
    frames(2);
    EXPECT_EQ(opponentsInPlay(), 1);

    // Two opponents, not the original one, so the check below can tell the mended file from the
    // level that kept running.
    saveLevel1With(2);
    frames(2);
    EXPECT_FALSE(reload.hasErrors());
    EXPECT_EQ(opponentsInPlay(), 2);
}

TEST_F(LiveReload, WeaponTuningReachesTheWeaponInPlay) {
    ASSERT_TRUE(gm->currentPunch);
    auto arms = gm->currentPunch->GetComponentsInChildren<ArmController>(true);
    ASSERT_FALSE(arms.empty());
    // Read before the save, so the expected value follows whatever force the shipped weapon has.
    float force = arms[0]->punchForce;
    nlohmann::json doc = read("resources/weapons/Weapon_Punch.json");
    // Walks the whole document, since the arm may sit at any depth among the children. The lambda
    // calls itself, which is why it is held in a std::function. The is_object test must come
    // first: value() throws on anything but an object.
    std::function<void(nlohmann::json&)> tune = [&](nlohmann::json& j) {
        if (j.is_object() && j.value("type", "") == "ArmController") j["punchForce"] = force * 2;
        if (j.is_structured())
            for (auto& v : j) tune(v);
    };
    tune(doc);
    save("resources/weapons/Weapon_Punch.json", doc.dump(1));
    frames(2);
    ASSERT_TRUE(gm->currentPunch);
    // Fetched again because the reload may have replaced the weapon, leaving the earlier pointers
    // dangling.
    arms = gm->currentPunch->GetComponentsInChildren<ArmController>(true);
    ASSERT_FALSE(arms.empty());
    EXPECT_EQ(arms[0]->punchForce, force * 2);
    // Saving a weapon must leave the level with its single opponent.
    EXPECT_EQ(opponentsInPlay(), 1);
}

}  // namespace
