// The shipped rules, profiles, remote defaults and plug-in scene, read from content/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/AdController.h"
#include "sdk/remoteconfig/RemoteConfigSandbox.h"
#include "telemetry/DeviceSettingsManager.h"
#include "telemetry/MivraAnalysisManager.h"
#include "telemetry/MivraSessionAnalyticsManager.h"
#include "shell/RemoteSettings.h"
#include "tests/telemetry/TelemetryFixture.h"

using namespace telemetry_test;
namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as empty input, on which parse throws, so missing content
// fails the test instead of passing as an empty object. The result keeps its keys sorted by name,
// which is why the test that compares key order parses its file as ordered_json.
nlohmann::json readJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

class ShippedTelemetryContentTest : public TelemetryFixture {
protected:
    // Each settings file is registered under its stem, so settings/abc.json would become
    // c.settings["abc"]; files with another extension are skipped.
    engine::EngineConfig config() override {
        auto c = TelemetryFixture::config();
        c.contentDir = KB_CONTENT_DIR;
        c.dataDir = dir.str();
        for (auto& e : fs::directory_iterator(fs::path(KB_CONTENT_DIR) / "settings"))
            if (e.path().extension() == ".json") c.settings[e.path().stem().string()] = readJson(e.path());
        return c;
    }
    // GoogleTest builds a new fixture object per test, so each test has its own directory, but
    // freshEngine() keeps the same one within a test.
    testing_support::TempDir dir;
};

TEST_F(ShippedTelemetryContentTest, ShippedRulesClassifyTheShippedProfiles) {
    SceneObject* rules = engine->LoadTemplate("AdsSettings");
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(rules->GetComponent<AdsSettings>(), nullptr);
    EXPECT_EQ(rules->GetComponent<AdsSettings>()->lowEndDevices.Devices, (std::vector<std::string>{"Vivo 2007", "OPPO CPH1853"}));
    struct Case {
        const char* profile;
        bool lowEnd, limit;
    };
    // The two flags are expected independently: a low-end device doesn't limit ads, and a low
    // battery doesn't make a device low-end. The last row is the control where neither rule may
    // match.
    const Case cases[] = {{"LowEndAndroid", true, false}, {"LowBatteryAndroid", false, true}, {"MidRangeAndroid", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        // Flags set by the previous row must not leak into this one. The old engine is torn down
        // here, so rules has to be loaded again before use.
        freshEngine();
        rules = engine->LoadTemplate("AdsSettings");
        const auto profile = readJson(fs::path(KB_CONTENT_DIR) / "telemetry" / "profiles" / (std::string(c.profile) + ".json"));
        // This has to follow freshEngine(), whose SetUp configures the desktop-like device and
        // would overwrite the profile.
        engine::DeviceInfo::configure(profile["device"]);
        auto* m = make(c.profile)->AddComponent<DeviceSettingsManager>();
        m->_adsSettingsPrefab.root = Ref<SceneObject>(rules);
        m->ApplyDeviceSettings();
        EXPECT_EQ(AdConstants::of(*engine).isLowEndDevice, c.lowEnd);
        EXPECT_EQ(AdConstants::of(*engine).limitAds, c.limit);
        EXPECT_TRUE(log.has("applied all settings"));
    }
}

TEST_F(ShippedTelemetryContentTest, PluginSceneFetchesTheRemoteDefaultsFileIntoItsEntries) {
    // The shipped defaults file names every declared entry but the two
    // device-tier ones, in declaration order.
    std::ifstream defaultsFile(fs::path(KB_CONTENT_DIR) / "telemetry" / "remote_config.defaults.json");
    const auto defaults = nlohmann::ordered_json::parse(defaultsFile);  // in the file's order
    engine->service<RemoteConfigHost>().install(
        std::make_unique<RemoteConfigSandbox>(dir.str(), nlohmann::json{{"latencySeconds", 0.1}}));
    // Written before the scene loads, so the values are in place when the fetch runs. Both differ
    // from what the entries hold before it, which lets the later checks tell fetched values from
    // defaults.
    std::ofstream(dir.str() + "/remote_config.json") << R"({"Interstitial_Cooldown": 45, "Show_AppOpen_Ad": false})";

    ASSERT_TRUE(engine->LoadSceneNow("PluginScene"));
    MivraAnalysisManager* m = MivraAnalysisManager::instance();
    ASSERT_NE(m, nullptr);
    frames(1);  // Start sets the device-tier defaults
    const RemoteSettings& r = RemoteSettings::of(*engine);
    std::vector<std::string> declared;
    for (const RemoteSettings::Entry* e : r.entries()) declared.push_back(e->key());
    std::vector<std::string> shipped;
    for (auto it = defaults.begin(); it != defaults.end(); ++it) shipped.push_back(it.key());
    // The vectors must match in length, names and order. An entry declared without a line in the
    // defaults file, or at another position, fails here, and the two device-tier entries must stay
    // declared last.
    shipped.insert(shipped.end(), {"Device_Settings", "LowEndDevices"});
    EXPECT_EQ(shipped, declared);
    // Only one frame has run, so the fetch hasn't delivered yet and the entry still holds the
    // file's default; after the wait below it reads 45.
    EXPECT_EQ(r.Interstitial_Cooldown(), defaults["Interstitial_Cooldown"]);
    EXPECT_FALSE(r.Device_Settings().empty());
    EXPECT_FALSE(r.LowEndDevices().empty());

    seconds(1.0);  // the start-up, the fetch bound to its end, the sandbox's latency
    EXPECT_EQ(r.Interstitial_Cooldown(), 45);
    EXPECT_FALSE(r.Show_AppOpen_Ad());
    // The fallback of 1 makes a key that was never written fail, so reading 0 proves the switch
    // stored the fetched false.
    EXPECT_EQ(PreferenceStore::GetInt("showAppOpen", 1), 0);  // SetAppopenSwitch bound to the scene's entry
    ASSERT_TRUE(MivraSessionAnalyticsManager::Instance);
}

}  // namespace

namespace {
// The shipped rules' battery thresholds are the ones in force after the
// plug-in scene applied them (its deviceSettingsJson is empty).
TEST_F(ShippedTelemetryContentTest, ShippedBatteryThresholdsAreTheEffectiveOnes) {
    const auto tmpl = readJson(fs::path(KB_CONTENT_DIR) / "resources" / "telemetry" / "AdsSettings.json");
    std::vector<int> shipped;
    // The component with deviceSettings must stay first in the template. Since tmpl is const, []
    // can't create a missing key, so every key on this path has to exist.
    for (auto& rule : tmpl["components"][0]["deviceSettings"]["androidSettings"])
        shipped.push_back(rule["deviceHardware"]["threshold_BatteryLevel"].get<int>());
    // Pins the shipped numbers in rule order, so changing a threshold in the content means
    // changing it here too. It also keeps the last comparison from passing on two empty lists.
    ASSERT_EQ(shipped, (std::vector<int>{15, 15, 15, 15, 15, 10}));
    ASSERT_TRUE(engine->LoadSceneNow("PluginScene"));
    frames(1);
    // Without an AdController the pointer becomes null and the assertion below reports it, rather
    // than the test crashing.
    DeviceSettingsManager* m = AdController::instance ? AdController::instance->GetComponent<DeviceSettingsManager>() : nullptr;
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->_adsSettings);
    std::vector<int> effective;
    for (auto& rule : m->_adsSettings->deviceSettings.androidSettings) effective.push_back(rule.deviceHardware.threshold_BatteryLevel);
    EXPECT_EQ(effective, shipped);
}
}  // namespace
