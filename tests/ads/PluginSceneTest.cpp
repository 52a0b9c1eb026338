// The shipped plug-in scene, with the outside services scripted and a stub
// game scene to move on to.
#include <filesystem>
#include <fstream>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/analytics/AnalyticsHost.h"
#include "sdk/analytics/ScriptedAnalytics.h"
#include "sdk/analytics/ScriptedCrashReporter.h"
#include "sdk/attribution/AttributionHost.h"
#include "sdk/attribution/ScriptedAttribution.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "sdk/remoteconfig/RemoteConfigHost.h"
#include "sdk/remoteconfig/ScriptedRemoteConfig.h"
#include "telemetry/DeviceSettingsManager.h"
#include "telemetry/MivraAnalysisManager.h"
#include "telemetry/MivraSessionAnalyticsManager.h"
#include "shell/RemoteSettings.h"
#include "tests/support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::EngineFixture;
using testing_support::TempDir;
using DataType = MivraAnalysisManager::DataType;

class PluginSceneTest : public EngineFixture {
protected:
    // Builds a content folder of links in the temporary directory. The scenes folder is made as a
    // real directory, because writing the stub through a link to the shipped one would overwrite
    // the shipped GameScene.json.
    engine::EngineConfig config() override {
        // The shipped content, with the game scene replaced by a stub.
        fs::path shipped = KB_CONTENT_DIR;
        for (auto& e : fs::directory_iterator(shipped))
            if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir.path / e.path().filename());
        fs::create_directories(dir.path / "scenes");
        fs::create_symlink(shipped / "scenes" / "PluginScene.json", dir.path / "scenes" / "PluginScene.json");
        std::ofstream(dir.path / "scenes" / "GameScene.json") << R"({"name": "GameScene", "objects": [{"name": "Stub"}]})";
        engine::EngineConfig c;
        c.contentDir = dir.str();
        return c;
    }
    // The scripted services are installed before a test loads the scene, so its components find
    // them from their first call.
    void SetUp() override {
        EngineFixture::SetUp();
        // Instance is static and outlives a single test, so it is emptied to keep the scene's own
        // component from meeting a leftover of an earlier one.
        MivraAnalysisManager::Instance = {};
        // Fixed device values keep the device tiers from depending on the machine that runs the
        // tests.
        engine::DeviceInfo::configure({{"operatingSystem", "Linux 6.1 Debian 12"}, {"systemMemoryMB", 16384},
                                       {"graphicsMemoryMB", 1024}, {"batteryLevel", -1}});
        mediation = &engine->service<MediationHost>().install<ScriptedMediation>();
        analytics = &engine->service<AnalyticsHost>().installAnalytics<ScriptedAnalytics>();
        engine->service<AnalyticsHost>().installCrashReporter<ScriptedCrashReporter>();
        remote = &engine->service<RemoteConfigHost>().install<ScriptedRemoteConfig>();
        attribution = &engine->service<AttributionHost>().install<ScriptedAttribution>();
        engine::Log::onMessage().add(this, [this](const std::string& m, engine::LogKind k) {
            if (k == engine::LogKind::Error) errors.push_back(m);
        });
    }
    // The memory mode and the device description are set through static calls, not on this engine,
    // so they are put back here or they would carry over into the next test.
    void TearDown() override {
        engine::Log::onMessage().removeAll(this);
        engine::Memory::setMode(engine::Memory::Mode::Enabled);
        engine::DeviceInfo::configure(nullptr);
        EngineFixture::TearDown();
    }
    // Valid only once the plug-in scene is loaded, because SetUp leaves Instance empty.
    MivraAnalysisManager& analysis() { return *MivraAnalysisManager::Instance; }

    // As a member of the fixture the folder lasts until after TearDown, so the links stay in place
    // while the engine runs.
    TempDir dir;
    ScriptedMediation* mediation = nullptr;
    ScriptedAnalytics* analytics = nullptr;
    ScriptedRemoteConfig* remote = nullptr;
    ScriptedAttribution* attribution = nullptr;
    std::vector<std::string> errors;
};

TEST_F(PluginSceneTest, HoldsTheServicesOnOneLongLivedObject) {
    ASSERT_TRUE(engine->LoadSceneNow("PluginScene"));
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(AdController::instance);
    engine::SceneObject& plugin = AdController::instance->gameObject();
    // Being in the persistent scene is what lets the object survive the later change to the game
    // scene.
    EXPECT_EQ(plugin.scene(), &engine->persistentScene());
    EXPECT_NE(plugin.GetComponent<DeviceSettingsManager>(), nullptr);
    ASSERT_NE(plugin.GetComponent<MivraAnalysisManager>(), nullptr);
    EXPECT_EQ(MivraAnalysisManager::Instance.get(), plugin.GetComponent<MivraAnalysisManager>());
    ASSERT_TRUE(MivraSessionAnalyticsManager::Instance);
    EXPECT_EQ(MivraSessionAnalyticsManager::Instance->gameObject().scene(), &engine->persistentScene());
    EXPECT_EQ(AdConstants::of(*engine).getGameSession(), 1);
    // Checked before a frame has run, so the tiers must come from creation and not from Start.
    EXPECT_TRUE(plugin.GetComponent<DeviceSettingsManager>()->_adsSettings) << "device tiers applied at creation";
}

TEST_F(PluginSceneTest, RemoteEntriesStartFromTheirDefaultsAndTheDeviceTiersGiveTheirJson) {
    ASSERT_TRUE(engine->LoadSceneNow("PluginScene"));
    frames(1);  // Start sets the device-tier defaults
    const RemoteSettings& r = RemoteSettings::of(*engine);
    EXPECT_TRUE(r.Show_Interstitial_Ad());
    EXPECT_TRUE(r.Show_Banner_Ad());
    EXPECT_TRUE(r.Show_AppOpen_Ad());
    EXPECT_EQ(r.Level_Threshold(), 3);
    EXPECT_EQ(r.World_Button_Level(), 20);
    EXPECT_EQ(r.Interstitial_Cooldown(), 30);
    EXPECT_FALSE(r.Device_Settings().empty());
    EXPECT_FALSE(r.LowEndDevices().empty());
    // The editor list keeps the listener entry, then the device-tier entries.
    const auto& d = analysis().remote_Data;
    // Positions matter here: entry 0 is the listener, entry 1 holds Device_Settings and entry 2
    // LowEndDevices. Reordering the list in the scene breaks the two checks below.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1].DefaultValue_Json, r.Device_Settings());
    EXPECT_EQ(d[2].DefaultValue_Json, r.LowEndDevices());
}

TEST_F(PluginSceneTest, EveryMilestoneIsEnabled) {
    ASSERT_TRUE(engine->LoadSceneNow("PluginScene"));
    auto* m = MivraSessionAnalyticsManager::Instance.get();
    ASSERT_NE(m, nullptr);
    // The fields are looked up by name through the type information, for example "for5minutes" for
    // 5. Renaming a field therefore fails at run time with its name in the message, not at compile
    // time.
    const engine::TypeInfo& t = engine::typeOf<MivraSessionAnalyticsManager>();
    for (int minutes : {1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 35, 40}) {
        std::string name = "for" + std::to_string(minutes) + "minutes";
        const engine::FieldInfo* f = t.findField(name);
        ASSERT_NE(f, nullptr) << name;
        nlohmann::json v;
        // save() writes the field's current value into the JSON value, so what is compared is the
        // state loaded from the scene.
        f->save(t.fromComponent(m), v);
        EXPECT_EQ(v, true) << name;
    }
}

TEST_F(PluginSceneTest, FetchesOnceAnalyticsIsUpAndAppliesByName) {
    // Set before the scene loads, since the fetch happens within the first frames. The values
    // arrive as text, so "45" has to be read as the number 45. Show_Banner_Ad is left out on
    // purpose and must keep its default of true.
    remote->serverValues = {{"Interstitial_Cooldown", RemoteValue("45")}, {"Show_AppOpen_Ad", RemoteValue("false")},
                            {"Level_Threshold", RemoteValue("5")}};
    ASSERT_TRUE(engine->LoadSceneNow("PluginScene"));
    frames(5);
    EXPECT_EQ(remote->fetches, 1) << "FetchFireBase follows OnFirebaseInitialized";
    EXPECT_EQ(mediation->count("init"), 1) << "so does StartAdController, once";
    const RemoteSettings& r = RemoteSettings::of(*engine);
    EXPECT_EQ(r.Interstitial_Cooldown(), 45);
    EXPECT_EQ(r.Level_Threshold(), 5);
    EXPECT_FALSE(r.Show_AppOpen_Ad());
    EXPECT_TRUE(r.Show_Banner_Ad());
    // The fallback is 1, so a result of 0 can only come from a value that was really stored.
    EXPECT_EQ(engine::PreferenceStore::GetInt("showAppOpen", 1), 0) << "SetAppopenSwitch listens to Show_AppOpen_Ad";
}

TEST_F(PluginSceneTest, MovesOnToTheGameSceneAfterThreeSecondsAndKeepsItsServices) {
    ASSERT_TRUE(engine->LoadSceneNow("PluginScene"));
    // The two steps bracket the delay: at 2.9 seconds the plug-in scene is still active, at 3.1
    // the game scene has taken over.
    seconds(2.9);
    EXPECT_EQ(engine->activeScene().name(), "PluginScene");
    seconds(0.2);
    EXPECT_EQ(engine->activeScene().name(), "GameScene");
    EXPECT_TRUE(AdController::instance);
    EXPECT_TRUE(MivraAnalysisManager::Instance);
    EXPECT_TRUE(MivraSessionAnalyticsManager::Instance);
}

TEST_F(PluginSceneTest, TheFirstMinuteIsReportedAcrossTheSceneChange) {
    ASSERT_TRUE(engine->LoadSceneNow("PluginScene"));
    // The scene changes after about 3 seconds, so the timer has to keep counting through it. No
    // event is out at 61.4 seconds and exactly one at 61.6; a timer restarted by the change would
    // report about 3 seconds later.
    seconds(61.4);
    EXPECT_EQ(analytics->count("Session_1_Minutes"), 0);
    seconds(0.2);
    EXPECT_EQ(analytics->count("Session_1_Minutes"), 1);
    // Stops the test here if nothing was sent, because back() on an empty list is undefined.
    ASSERT_FALSE(attribution->events.empty());
    EXPECT_EQ(attribution->events.back().name, "SESSION");
    EXPECT_EQ(attribution->events.back().values.at("SESSION"), "Session_1_Minutes");
}

}  // namespace
