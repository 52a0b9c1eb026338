#pragma once
// A game scene built in code: a game manager with L one-opponent levels,
// a weapon catalogue, the UI objects it switches, an ad controller that
// records the game's requests, a remote-configuration manager with the
// entries the game reads, and scripted analytics. Runs on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "engine/Prelude.h"
#include "engine/content/Content.h"
#include "engine/ui/Text.h"
#include "game/flow/AlertMessage.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SavedKeys.h"
#include "game/unlockables/PluginCallbackManager.h"
#include "sdk/analytics/AnalyticsHost.h"
#include "sdk/analytics/ScriptedAnalytics.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "shell/RemoteSettings.h"
#include "telemetry/MivraAnalysisManager.h"
#include "tests/support/EngineFixture.h"

struct RemoteEntries {
    bool interstitial = true;  // Show_Interstitial_Ad
    bool banner = true;        // Show_Banner_Ad
    int threshold = 3;         // Level_Threshold
    int worldButton = 5;       // World_Button_Level
};

class GameFlowFixture : public testing_support::EngineFixture {
protected:
    struct Line {
        LogKind kind;
        std::string text;
    };

    void SetUp() override {
        EngineFixture::SetUp();
        gm = nullptr;
        ads = nullptr;
        logs.clear();
        Random::InitState(7);
        analytics = &engine->service<AnalyticsHost>().installAnalytics<ScriptedAnalytics>();
        Log::onMessage().add(this, [this](const std::string& m, LogKind k) { logs.push_back({k, m}); });
    }
    void TearDown() override {
        Log::onMessage().removeAll(this);
        EngineFixture::TearDown();
    }

    // A new engine and store, for table-driven cases that each need one.
    void fresh() {
        TearDown();
        SetUp();
    }

    // --- building --------------------------------------------------------
    SceneObject* templ(const Json& doc) {
        ContentLoader loader(*engine);
        SceneObject* root = loader.buildTemplate(doc, "inline.json");
        for (auto& e : loader.errors()) ADD_FAILURE() << e.text();
        return root;
    }
    static TemplateRef ref(SceneObject* root) { return TemplateRef{root->name(), Ref<SceneObject>(root)}; }
    SceneObject* levelTemplate(const std::string& name, int enemies = 1, bool showGround = true) {
        return templ({{"name", name},
                      {"components", {{{"type", "LevelManager"}, {"totalEnemies", enemies}, {"showGround", showGround}}}}});
    }
    // A template child that stands as an opponent, at `at` in its level.
    static Json opponent(const char* name, const Vec3& at = Vec3(0)) {
        return Json{{"name", name}, {"position", {at.x, at.y, at.z}}, {"components", {{{"type", "OpponentScript"}}}}};
    }
    SceneObject* weaponTemplate(const std::string& id) {
        return templ({{"name", "Weapon_" + id},
                      {"components", {{{"type", "WeaponData"}, {"weaponID", id}}}},
                      {"children", {{{"name", "Fist"}}}}});
    }

    // An ad controller over a scripted network that never fills, so each
    // request of the game leaves its one line in the log (see requests()).
    AdController* makeAds() {
        engine->service<MediationHost>().install<ScriptedMediation>();
        ads = make("Plugins")->AddComponent<AdController>();
        clearRequests();
        return ads;
    }
    // The remote-configuration manager, with the entries the game reads set by name.
    MivraAnalysisManager* makeRemote(const RemoteEntries& r) {
        auto* m = make("Remote")->AddComponent<MivraAnalysisManager>();
        RemoteSettings& remote = RemoteSettings::of(*engine);
        remote.Show_Interstitial_Ad.set(r.interstitial);
        remote.Show_Banner_Ad.set(r.banner);
        remote.Level_Threshold.set(r.threshold);
        remote.World_Button_Level.set(r.worldButton);
        remote.Interstitial_Cooldown.set(0);
        return m;
    }

    // A game manager with `levelCount` levels and `weapons` catalogue
    // entries; Start runs on the first frame (start()).
    GameManager* makeGame(int levelCount, int weapons = 1) {
        SceneObject* o = make("GameManager");
        gm = o->AddComponent<GameManager>();
        for (int i = 0; i < levelCount; ++i) gm->levels.push_back(ref(levelTemplate("Level" + std::to_string(i))));
        for (int i = 0; i < weapons; ++i) gm->punchesVariations.push_back(ref(weaponTemplate("w" + std::to_string(i))));
        gm->ground = make("Ground");
        gm->skipBtn = make("SkipBtn");
        gm->tutorialObj = make("Tutorial");
        gm->congratulationText = make("Congratulation");
        gm->worldBtn = make("WorldBtn");
        gm->restartBtn = make("RestartBtn");
        gm->DebugMenu = make("DebugMenu");
        gm->previewMenu = make("PreviewMenu");
        gm->canvas = &make("Canvas")->transform();
        gm->currentLevelNo = make("LevelText")->AddComponent<Text>();
        return gm;
    }
    // Remote entries, ads and a game, started.
    GameManager* startGame(int levelCount, const RemoteEntries& r = {}) {
        makeRemote(r);
        makeAds();
        makeGame(levelCount);
        start();
        return gm;
    }
    void start() { frames(1); }

    // --- playing -----------------------------------------------------------
    // Knocks over every enemy of the level in play and waits for the next one.
    void winLevel() {
        ASSERT_TRUE(gm->currentLevel);
        int n = gm->currentLevel->totalEnemies;
        for (int i = 0; i < n; ++i) gm->currentLevel->ManageEnemies();
        seconds(1.6);
    }
    // List index of the level in play, from its template's name.
    int playedIndex() const {
        if (!gm->currentLevel) return -1;
        const std::string& n = gm->currentLevel->gameObject().name();
        return n.rfind("Level", 0) == 0 ? std::stoi(n.substr(5)) : -1;
    }
    // The game's ad requests since clearRequests(), each by the line it
    // leaves with a network that never fills. ResetInterstitialTime leaves no
    // line: it counts 1 when the cooldown start moved at all.
    int requests(const std::string& what) const {
        if (!ads) return 0;
        if (what == "ResetInterstitialTime") return ads->currentTime_Interstitial != resetBaseline_ ? 1 : 0;
        static const std::pair<const char*, const char*> kLines[] = {
            {"ShowAd INTERSTITIAL", "-------- Interstitial Ad is not ready yet --------"},
            {"ShowAd REWARDED", "-------- Rewarded Ad is not ready yet --------"},
            {"ShowBannerAd BANNER", "-------- Banner show called--------"},
            {"PromptRateMenu false", "-------- Hiding Banner ad --------"},
        };
        for (auto& entry : kLines)
            if (what == entry.first) {
                const auto& line = entry.second;  // a named copy: clang 14 cannot capture a structured binding
                return int(std::count_if(logs.begin() + long(logsCleared_), logs.end(), [&](const Line& l) { return l.text == line; }));
            }
        ADD_FAILURE() << "no line known for the request " << what;
        return 0;
    }
    void clearRequests() {
        logsCleared_ = logs.size();
        if (ads) resetBaseline_ = ads->currentTime_Interstitial;
    }
    size_t logsCleared_ = 0;
    double resetBaseline_ = 0;
    int logged(LogKind kind, const std::string& part) const {
        return int(std::count_if(logs.begin(), logs.end(), [&](const Line& l) {
            return l.kind == kind && l.text.find(part) != std::string::npos;
        }));
    }
    static int saved(const char* key, int def) { return PreferenceStore::GetInt(key, def); }

    ScriptedAnalytics* analytics = nullptr;
    AdController* ads = nullptr;
    GameManager* gm = nullptr;
    std::vector<Line> logs;
};
