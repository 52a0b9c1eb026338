// The bot plays the shipped game from build index 0, as `knockabout
// --headless --autoplay` does, on the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <functional>
#include <regex>

#include "engine/Prelude.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/combat/ArmController.h"
#include "game/flow/GameManager.h"
#include "game/flow/SavedKeys.h"
#include "game/opponents/OpponentScript.h"

namespace {

struct Outcome {
    int code = -1;
    std::string summary, failure;
    int levels = 0, kills = 0, buildings = 0, adsWatched = 0;
    bool finished = false, leftByBack = false;
    // Saved at the end: level number, list index, completed buildings.
    int savedLevel = -1, savedIndex = -1, savedBuildings = -1;
    int savedTheme = -1;
};

// One whole run in a fresh engine; `maxSeconds` of game time at most;
// `saved` sets preferences before the first scene loads; `settings` are the
// service settings of the run.
Outcome play(AutoplayOptions o, uint64_t seed, double maxSeconds = 600, std::function<void()> saved = {},
             nlohmann::json settings = nlohmann::json::object(), std::function<void()> everyFrame = {}) {
    Random::InitState(seed);
    EngineConfig cfg;
    cfg.contentDir = KB_CONTENT_DIR;
    cfg.settings = std::move(settings);
    auto e = std::make_unique<Engine>(cfg);
    Screen::set(1080, 1920);
    AutoplayBot* bot = Autoplay::Start(*e, o, seed);
    Outcome r;
    bot->onFinished = [&r](AutoplayBot& b) {
        r.finished = true;
        r.code = b.exitCode();
        r.summary = b.summary();
        r.failure = b.failure();
        r.levels = b.levelsCompleted();
        r.kills = b.kills();
        r.buildings = b.buildingsCompleted();
        r.savedLevel = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault);
        r.savedIndex = PreferenceStore::GetInt(SavedKeys::levelNo, SavedKeys::levelNoDefault);
        r.savedBuildings = PreferenceStore::GetInt(SavedKeys::completedBuildings, 0);
        r.savedTheme = PreferenceStore::GetInt(SavedKeys::Theme, 0);
        r.adsWatched = b.adsWatched();
        r.leftByBack = b.leftABuildingByBack();
    };
    if (saved) saved();
    EXPECT_TRUE(e->LoadSceneNow(e->buildOrder().at(0)));
    long limit = long(maxSeconds * 60);
    for (long f = 0; f < limit && !r.finished; ++f) {
        e->Step();
        if (everyFrame) everyFrame();
    }
    return r;
}

// Saved progress to start from: level number and list index.
std::function<void()> progress(int level, int index) {
    return [level, index] {
        PreferenceStore::SetInt(SavedKeys::levleNo_UI, level);
        PreferenceStore::SetInt(SavedKeys::levelNo, index);
    };
}

AutoplayOptions levels(int n) {
    AutoplayOptions o;
    o.enabled = true;
    o.levels = n;
    return o;
}

}  // namespace

TEST(AutoplayBot, SameSeedSameSummary) {
    Outcome a = play(levels(3), 41);
    Outcome b = play(levels(3), 41);
    ASSERT_TRUE(a.finished) << "the bot never finished";
    EXPECT_EQ(a.code, 0) << a.failure;
    EXPECT_EQ(a.levels, 3);
    EXPECT_GE(a.kills, 3) << "every level needs at least one kill";
    EXPECT_TRUE(std::regex_match(a.summary, std::regex(R"(levels: 3 completed, kills: \d+, game seconds: \d+\.\d, unlocked weapons: \d+, themes: \d+)")))
        << a.summary;
    EXPECT_EQ(a.summary, b.summary);
}

TEST(AutoplayBot, EveryWeaponOfTheCatalogueWinsLevels) {
    // Punches, reach, grabs that throw, pulls, beams, charged and rapid shots:
    // the bot plays each the way it is meant to be played.
    int weapons = 0;
    for (int i = 0; i < 64; ++i) {
        AutoplayOptions o = levels(2);
        o.weapon = i;
        Outcome r = play(o, 3, 120);
        ASSERT_TRUE(r.finished) << "weapon " << i;
        if (r.code == 2) break;  // past the end of the catalogue
        EXPECT_EQ(r.code, 0) << "weapon " << i << ": " << r.failure;
        EXPECT_EQ(r.levels, 2) << "weapon " << i;
        ++weapons;
    }
    EXPECT_GE(weapons, 9);
}

TEST(AutoplayBot, AWeaponPastTheCatalogueEndsTheRunWithCode2) {
    AutoplayOptions o = levels(1);
    o.weapon = 999;
    Outcome r = play(o, 1, 30);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.failure.find("--weapon 999"), std::string::npos) << r.failure;
    EXPECT_EQ(r.levels, 0);
}

TEST(AutoplayBot, ALevelNotWonInTimeEndsTheRunWithCode1NamingIt) {
    AutoplayOptions o = levels(2);
    o.levelTimeLimit = 0.25f;  // no level can be won this fast
    Outcome r = play(o, 1, 60);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.failure.find("level 1 "), std::string::npos) << r.failure;
    EXPECT_EQ(r.levels, 0);
}

TEST(AutoplayBot, WatchesAnAdThatWaitsForItsPlayerToTheEndAndClosesIt) {
    // As in a window: the sandbox's full-screen ads stay until closed.
    nlohmann::json settings = {{"mediation", {{"sdkKey", "1c0f9e3a7"}, {"sandbox", {{"autoClose", false}}}}}};
    Outcome r = play(levels(12), 41, 900, {}, settings);
    ASSERT_TRUE(r.finished) << "an ad nobody closes would hold the run";
    EXPECT_EQ(r.code, 0) << r.failure;
    EXPECT_GE(r.adsWatched, 1);
}

TEST(AutoplayBot, WorldOnlyPlaysEveryBuildingTheBrowserOffers) {
    // Level 250: buildings 0 to 2 available; each end returns to the browser
    // until three are completed, then the game is back to its levels.
    AutoplayOptions o = levels(1);
    o.world = true;
    auto at250 = progress(250, 5);
    Outcome a = play(o, 5, 300, at250);
    ASSERT_TRUE(a.finished);
    EXPECT_EQ(a.code, 0) << a.failure;
    EXPECT_EQ(a.buildings, 3);
    EXPECT_TRUE(a.leftByBack) << "the first building is left once by its BACK control";
    EXPECT_GE(a.kills, 3);
    EXPECT_EQ(a.levels, 0);
    EXPECT_EQ(a.savedBuildings, 3);
    EXPECT_EQ(a.savedLevel, 250);  // world mode leaves the progress alone
    EXPECT_EQ(a.savedIndex, 5);
    EXPECT_TRUE(std::regex_match(a.summary, std::regex(R"(buildings: 3 completed, kills: \d+, game seconds: \d+\.\d)")))
        << a.summary;
    EXPECT_EQ(play(o, 5, 300, at250).summary, a.summary);
}

TEST(AutoplayBot, WorldOnlyBelowTheWorldButtonsLevelFailsNamingIt) {
    AutoplayOptions o = levels(1);
    o.world = true;
    Outcome r = play(o, 1, 30);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.failure.find("world button is hidden at level 1"), std::string::npos) << r.failure;
}

TEST(AutoplayBot, NormalRunsVisitWorldModeWhenABuildingWaits) {
    // From level 19: the world button shows at level 20, building 0 is
    // played once, then the levels go on.
    AutoplayOptions o = levels(2);
    Outcome r = play(o, 9, 300, progress(19, 6));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.failure;
    EXPECT_EQ(r.levels, 2);
    EXPECT_EQ(r.buildings, 1);
    EXPECT_NE(r.summary.find(", buildings: 1 completed"), std::string::npos) << r.summary;
    EXPECT_EQ(r.savedLevel, 21);
    EXPECT_EQ(r.savedBuildings, 1);
}

// A huge saved level makes every building available: the bot still plays
// one per level won and goes back, in world mode only each building once.
TEST(AutoplayBot, AHugeSavedLevelStillEndsTheRun) {
    auto huge = progress(2000000000, 6);
    Outcome r = play(levels(2), 9, 600, huge);
    ASSERT_TRUE(r.finished) << "buildings played: " << r.buildings;
    EXPECT_EQ(r.code, 0) << r.failure;
    EXPECT_EQ(r.levels, 2);
    EXPECT_LE(r.buildings, 3);
    AutoplayOptions o = levels(1);
    o.world = true;
    Outcome w = play(o, 9, 600, huge);
    ASSERT_TRUE(w.finished) << "buildings played: " << w.buildings;
    EXPECT_EQ(w.code, 0) << w.failure;
    EXPECT_GE(w.buildings, 1);
}

TEST(AutoplayBot, ConsentsOnTheDrawnFormWithThePointer) {
    // The form waits for a player, as in a window: the bot presses CONSENT.
    int answered = 0;
    Log::onMessage().add(&answered, [&answered](const std::string& m, LogKind) {
        answered += m == "[consent sandbox] the player answered: consent";
    });
    Outcome r = play(levels(1), 41, 120, {}, {{"consentform", {{"autoAnswer", false}}}});
    Log::onMessage().removeAll(&answered);
    EXPECT_EQ(answered, 1);
    ASSERT_TRUE(r.finished) << "the bot never got past the consent form";
    EXPECT_EQ(r.code, 0) << r.failure;
    EXPECT_EQ(r.levels, 1);
}

TEST(AutoplayBot, AcceptsTheThemeTheSliderUnlocks) {
    // Level 9 of a session left earlier: its win fills the slider toward
    // the zombie theme, whose menu opens by itself; the bot taps the card.
    Outcome r = play(levels(2), 5, 200, progress(9, 8));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.failure;
    EXPECT_EQ(r.savedTheme, int(ThemeType::Zombie));
    EXPECT_NE(r.summary.find("themes: 2"), std::string::npos) << r.summary;
}

TEST(AutoplayBot, SetsOffEachLevelsEatStrokeAsAPlayerWould) {
    // Level 11's chest by a stroke (a beam's too); level 8's mouth only by
    // a body carried into it with a grab arm.
    struct Case {
        int index, weapon;
        const char* how;
    } cases[] = {{10, 0, "punching the chest"}, {10, 6, "beaming the chest"}, {7, 4, "carrying a body into the mouth"}};
    for (const Case& c : cases) {
        AutoplayOptions o = levels(1);
        o.weapon = c.weapon;
        bool ate = false;
        Outcome r = play(o, 5, 120, progress(c.index + 1, c.index), nlohmann::json::object(),
                         [&] { ate = ate || ArmController::retractAll; });
        EXPECT_EQ(r.code, 0) << c.how << ": " << r.failure;
        EXPECT_TRUE(ate) << c.how;
    }
}

TEST(AutoplayBot, ThrowsDartsPastTheDropGatesLoadWithoutRestarts) {
    // The tripwire level: a body dragger takes whatever is under a press,
    // the wire is a trigger, and the dropped crates hide those behind.
    std::vector<std::string> restarts;
    Log::onMessage().add(&restarts, [&](const std::string& m, LogKind) {
        if (m.find("restarted:") != std::string::npos) restarts.push_back(m);
    });
    AutoplayOptions o = levels(1);
    o.weapon = 9;
    Outcome r = play(o, 6, 150, progress(38, 37));
    Log::onMessage().removeAll(&restarts);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.failure;
    EXPECT_EQ(r.levels, 1);
    EXPECT_GE(r.kills, 8) << "all eight of the level";
    EXPECT_TRUE(restarts.empty()) << restarts.front();
}
