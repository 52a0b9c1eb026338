/*
 * Runs a MivraAnalysisManager through start-up and remote fetches against scripted services, and
 * checks what reaches its entries, the typed RemoteSettings and the listeners. A test usually
 * builds the manager with its entries, sets the scripted answers, runs a frame for start-up and
 * then calls fetch. Fetched keys are matched to entries by name, converted to the entry's type and
 * announced through onFetched; the manager then raises OnRemoteConfigInitialized. The fixture
 * counts these events over the whole test, so a second fetch or a second manager adds to the same
 * totals. The last test swaps the scripted source for the file-based sandbox.
 */
#include "telemetry/MivraAnalysisManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/DeviceInfo.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "sdk/remoteconfig/RemoteConfigSandbox.h"
#include "shell/RemoteSettings.h"
#include "telemetry/DeviceSettingsCodec.h"
#include "telemetry/DeviceSettingsManager.h"
#include "telemetry/SetRemoteVarible.h"
#include "tests/telemetry/TelemetryFixture.h"

using namespace telemetry_test;
using DataType = MivraAnalysisManager::DataType;
using FirebaseRemoteData = MivraAnalysisManager::FirebaseRemoteData;

namespace {

class MivraAnalysisManagerTest : public TelemetryFixture {
protected:
    // The six shipped entries with their defaults.
    static std::vector<FirebaseRemoteData> shipped() {
        // The order matters: the tests address these entries by position, for example 1 for
        // Show_Banner_Ad, 3 for Level_Threshold and 5 for Interstitial_Cooldown. New entries
        // belong at the end, or those indexes shift.
        std::vector<FirebaseRemoteData> v = {
            entry("Show_Interstitial_Ad", DataType::BOOLEAN), entry("Show_Banner_Ad", DataType::BOOLEAN),
            entry("Show_AppOpen_Ad", DataType::BOOLEAN),      entry("Level_Threshold", DataType::NUMBER),
            entry("World_Button_Level", DataType::NUMBER),    entry("Interstitial_Cooldown", DataType::NUMBER)};
        v[0].DefaultValue_Boolean = v[1].DefaultValue_Boolean = v[2].DefaultValue_Boolean = true;
        v[3].DefaultValue_Number = 3;
        v[4].DefaultValue_Number = 20;
        v[5].DefaultValue_Number = 30;
        return v;
    }
    // Adds the manager to the given object, or to a new "PluginObject". The entries are filled in
    // before a frame runs, so start-up already finds them. Passing an object matters when the
    // manager has to work with components beside it.
    MivraAnalysisManager* manager(std::vector<FirebaseRemoteData> entries, SceneObject* on = nullptr) {
        SceneObject* o = on ? on : make("PluginObject");
        auto* m = o->AddComponent<MivraAnalysisManager>();
        m->remote_Data = std::move(entries);
        // Listeners go on after the move, onto the entries the manager itself holds. Entries that
        // start-up appends later get none, so their raises do not show up in `fetched`.
        for (size_t i = 0; i < m->remote_Data.size(); ++i)
            m->remote_Data[i].onFetched.AddListener(this, [this](const FirebaseRemoteData& d) { fetched.push_back(d.name); });
        m->OnRemoteConfigInitialized.AddListener(this, [this] { ++configInitialized; });
        m->OnFirebaseInitialized.AddListener(this, [this] { ++firebaseInitialized; });
        return m;
    }
    // Starts a fetch and runs two frames for its result to arrive. That suits the scripted
    // service; a source with latency needs a wait in seconds instead, as in the sandbox test.
    void fetch(MivraAnalysisManager* m) {
        m->FetchFireBase();
        frames(2);
    }
    std::vector<std::string> fetched;  // onFetched raises, by entry name
    int configInitialized = 0, firebaseInitialized = 0;
};

TEST_F(MivraAnalysisManagerTest, StartupGrantsConsentAndSwitchesAnalyticsOn) {
    MivraAnalysisManager* m = manager(shipped());
    // Cleared first, so the true expected below can come only from start-up.
    m->sendAnalytics = false;
    frames(2);
    // One recorded map holding four kinds shows that consent is granted in a single call, not one
    // call per kind.
    ASSERT_EQ(analytics->consents.size(), 1u);
    EXPECT_EQ(analytics->consents[0], (AnalyticsService::ConsentMap{{ConsentType::AdUserData, ConsentStatus::Granted},
                                                                    {ConsentType::AnalyticsStorage, ConsentStatus::Granted},
                                                                    {ConsentType::AdPersonalization, ConsentStatus::Granted},
                                                                    {ConsentType::AdStorage, ConsentStatus::Granted}}));
    EXPECT_TRUE(log.has("Checking Dependencies"));
    EXPECT_TRUE(crash->enabled);
    EXPECT_EQ(analytics->appTouches, 1);
    EXPECT_TRUE(m->sendAnalytics);
    EXPECT_EQ(firebaseInitialized, 1);
}

TEST_F(MivraAnalysisManagerTest, StartupPassesThePlayersAnswerToAttribution) {
    // A mixed answer: a start-up that boiled the choice down to one yes or no would fail the "some
    // kinds" case.
    ConsentChoice someOf{false, true, false, true};
    struct Case {
        const char* what;
        ConsentInformationStatus status;
        std::optional<ConsentChoice> answer;
        ConsentChoice expected;
    };
    // Without a stored answer the status decides. NotRequired passes on a full grant, while
    // Required passes on a refusal of all kinds until the player has answered.
    for (const Case& c :
         {Case{"no consent needed", ConsentInformationStatus::NotRequired, std::nullopt, ConsentChoice::all(true)},
          Case{"declined", ConsentInformationStatus::Obtained, ConsentChoice::all(false), ConsentChoice::all(false)},
          Case{"some kinds", ConsentInformationStatus::Obtained, someOf, someOf},
          Case{"not answered yet", ConsentInformationStatus::Required, std::nullopt, ConsentChoice::all(false)}}) {
        SCOPED_TRACE(c.what);
        // Each case needs a manager that goes through its own start-up, so the engine is rebuilt.
        // The form's status and answer are then set before the frames in which start-up reads
        // them.
        freshEngine();
        consentForm->status = c.status;
        consentForm->stored = c.answer;
        manager(shipped());
        frames(2);
        ASSERT_TRUE(attribution->consent);
        EXPECT_EQ(*attribution->consent, c.expected);
    }
}

TEST_F(MivraAnalysisManagerTest, FailedOrBrokenStartupStillRaisesInitialized) {
    // The dependency check reports a missing dependency, so sendAnalytics has to stay false, yet
    // listeners waiting for OnFirebaseInitialized must still be released.
    analytics->status = DependencyStatus::UnavailableMissing;
    MivraAnalysisManager* m = manager(shipped());
    m->sendAnalytics = false;
    frames(2);
    EXPECT_FALSE(m->sendAnalytics);
    EXPECT_TRUE(crash->enabled);  // switched on whatever the result
    EXPECT_TRUE(log.has("Analytics service start-up failed"));
    EXPECT_EQ(firebaseInitialized, 1);

    // An error in the start-up is swallowed; the event still goes out.
    analytics->throwOnConsent = "consent store unavailable";
    // Without this reset the first manager would still be registered, and the one built next would
    // be removed as a duplicate before starting.
    MivraAnalysisManager::Instance = {};
    manager(shipped(), make("Other"));
    frames(1);
    // Both managers report to the same counter: one raise from the failed start-up and one from
    // the throwing start-up make two.
    EXPECT_EQ(firebaseInitialized, 2);
    // The error is dropped silently: its text does not reach the log either.
    EXPECT_FALSE(log.has("consent store unavailable"));
}

TEST_F(MivraAnalysisManagerTest, KeysApplyToEveryEntryWhoseNameContainsThem) {
    // The match runs one way: the key must occur inside the entry's name. "Banner" occurs in
    // "Show_Banner_Ad" but not in the shorter "Ban", so the second entry stays false.
    std::vector<FirebaseRemoteData> v = {entry("Show_Banner_Ad", DataType::BOOLEAN), entry("Ban", DataType::BOOLEAN),
                                         entry("Welcome_Text", DataType::STRING), entry("Shop_Json", DataType::JSON)};
    MivraAnalysisManager* m = manager(v);
    // Unknown_Key occurs in none of the four names, so it is passed over without a raise and does
    // not disturb the other values.
    remote->serverValues = {{"Banner", RemoteValue("true")}, {"Welcome", RemoteValue("hi")},
                            {"Shop_Json", RemoteValue(R"({"items":[1,2]})")}, {"Unknown_Key", RemoteValue("1")}};
    frames(1);
    fetch(m);
    EXPECT_TRUE(m->remote_Data[0].DefaultValue_Boolean);
    EXPECT_FALSE(m->remote_Data[1].DefaultValue_Boolean);
    EXPECT_EQ(m->remote_Data[2].DefaultValue_String, "hi");
    EXPECT_EQ(m->remote_Data[3].DefaultValue_Json, R"({"items":[1,2]})");
    // Key order (sorted): Banner, Shop_Json, Unknown_Key, Welcome.
    EXPECT_EQ(fetched, (std::vector<std::string>{"Show_Banner_Ad", "Shop_Json", "Welcome_Text"}));
    EXPECT_EQ(remote->lastCacheExpiration, 0);
    EXPECT_EQ(configInitialized, 1);
    EXPECT_TRUE(log.has("Fetch completed successfully!"));
    EXPECT_TRUE(log.has("Custom remote values applied"));
    EXPECT_TRUE(log.has("Remote data loaded and ready (last fetch time 2027-01-01 00:00:05)."));
}

// An empty key is contained in every name: it would overwrite every entry.
TEST_F(MivraAnalysisManagerTest, AnEmptyKeyIsIgnoredWithAWarning) {
    std::vector<FirebaseRemoteData> v = {entry("Device_Settings", DataType::JSON), entry("LowEndDevices", DataType::JSON),
                                         entry("Welcome_Text", DataType::STRING)};
    v[0].DefaultValue_Json = v[1].DefaultValue_Json = "{}";
    MivraAnalysisManager* m = manager(v);
    // The value under the empty key is valid JSON, so the type check alone would let it into both
    // JSON entries. Their unchanged "{}" shows that the key itself was turned away, while the
    // "Welcome" value beside it is still applied.
    remote->serverValues = {{"", RemoteValue(R"({"x":1})")}, {"Welcome", RemoteValue("hi")}};
    frames(1);
    fetch(m);
    EXPECT_EQ(m->remote_Data[0].DefaultValue_Json, "{}");
    EXPECT_EQ(m->remote_Data[1].DefaultValue_Json, "{}");
    EXPECT_EQ(m->remote_Data[2].DefaultValue_String, "hi");
    EXPECT_EQ(fetched, std::vector<std::string>{"Welcome_Text"});
    EXPECT_TRUE(log.has("remote value with an empty key ignored"));
}

TEST_F(MivraAnalysisManagerTest, NumbersTruncateTowardZeroAndTheLastMatchingKeyWins) {
    MivraAnalysisManager* m = manager(shipped());
    // 12.9 becomes 12 and -3.7 becomes -3. The negative value tells truncation from rounding down,
    // which would give -4.
    remote->serverValues = {{"Level_Threshold", RemoteValue("12.9")},
                            {"World_Button_Level", RemoteValue("-3.7")},
                            {"Cooldown", RemoteValue("10")},
                            {"Interstitial_Cooldown", RemoteValue("45")}};
    frames(1);
    fetch(m);
    EXPECT_EQ(m->remote_Data[3].DefaultValue_Number, 12);
    EXPECT_EQ(m->remote_Data[4].DefaultValue_Number, -3);
    EXPECT_EQ(m->remote_Data[5].DefaultValue_Number, 45);  // "Cooldown" then "Interstitial_Cooldown"
    // Both keys occur in this entry's name and are applied in sorted order: "Cooldown" sets 10,
    // then "Interstitial_Cooldown" sets 45. Each application raises onFetched, hence two raises
    // for one entry.
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), "Interstitial_Cooldown"), 2);
}

TEST_F(MivraAnalysisManagerTest, FetchedValuesFillTheTypedSettingsByTheSameRulesWhateverTheEditorList) {
    // With an empty editor list, the values checked below cannot have come by way of remote_Data.
    // The typed settings have to be filled on their own.
    MivraAnalysisManager* m = manager({});
    remote->serverValues = {{"Banner", RemoteValue("false")},  // contained in Show_Banner_Ad
                            {"Level_Threshold", RemoteValue("12.9")},
                            {"World_Button_Level", RemoteValue("three")},
                            {"Interstitial_Cooldown", RemoteValue("45")}};
    frames(1);
    fetch(m);
    const RemoteSettings& r = RemoteSettings::of(*engine);
    EXPECT_FALSE(r.Show_Banner_Ad());
    EXPECT_TRUE(r.Show_Interstitial_Ad());
    EXPECT_EQ(r.Level_Threshold(), 12);
    // "three" does not convert, so the setting keeps its default of 20, and the warning names the
    // setting although the editor list has no such entry.
    EXPECT_EQ(r.World_Button_Level(), 20);
    EXPECT_EQ(r.Interstitial_Cooldown(), 45);
    EXPECT_TRUE(log.has("remote value \"World_Button_Level\" = \"three\" is not a number; entry \"World_Button_Level\" keeps its value"));
}

TEST_F(MivraAnalysisManagerTest, MalformedOrWronglyTypedValuesChangeNoEntry) {
    std::vector<FirebaseRemoteData> v = shipped();
    v.push_back(entry("Shop_Json", DataType::JSON));
    v.back().DefaultValue_Json = "{}";
    MivraAnalysisManager* m = manager(v);
    // Each of the first four values fails in its own way: "maybe" is no boolean, "three" is no
    // number, 1e12 is a number but lies above the 32-bit limit of 2147483647, and "{broken" does
    // not parse as JSON.
    remote->serverValues = {{"Show_Banner_Ad", RemoteValue("maybe")},
                            {"Level_Threshold", RemoteValue("three")},
                            {"World_Button_Level", RemoteValue("1e12")},
                            {"Shop_Json", RemoteValue("{broken")},
                            {"Interstitial_Cooldown", RemoteValue("45")}};
    frames(1);
    fetch(m);
    EXPECT_TRUE(m->remote_Data[1].DefaultValue_Boolean);
    EXPECT_EQ(m->remote_Data[3].DefaultValue_Number, 3);
    EXPECT_EQ(m->remote_Data[4].DefaultValue_Number, 20);
    EXPECT_EQ(m->remote_Data[6].DefaultValue_Json, "{}");
    EXPECT_EQ(m->remote_Data[5].DefaultValue_Number, 45);  // the good value still lands
    // A rejected value raises nothing, so a listener hears of an entry only when its value was
    // accepted. One bad value does not stop the others.
    EXPECT_EQ(fetched, std::vector<std::string>{"Interstitial_Cooldown"});
    EXPECT_TRUE(log.has("remote value \"Level_Threshold\" = \"three\" is not a number; entry \"Level_Threshold\" keeps its value"));
    EXPECT_TRUE(log.has("remote value \"Show_Banner_Ad\" = \"maybe\" is not a boolean"));
    EXPECT_TRUE(log.has("remote value \"Shop_Json\" = \"{broken\" is not JSON text"));
    EXPECT_TRUE(log.has("is not a 32-bit whole number"));
}

TEST_F(MivraAnalysisManagerTest, FailurePendingAndErrorPaths) {
    MivraAnalysisManager* m = manager(shipped());
    remote->serverValues = {{"Interstitial_Cooldown", RemoteValue("45")}};
    frames(1);
    struct Case {
        ScriptedRemoteConfig::Outcome outcome;
        int raises;  // OnRemoteConfigInitialized
        std::vector<std::string> lines;
    };
    using O = ScriptedRemoteConfig::Outcome;
    // Failure, throttling and cancellation end the fetch, so OnRemoteConfigInitialized is raised
    // once and waiting code goes on with the defaults. A pending fetch and a thrown error raise
    // nothing.
    const Case cases[] = {
        {O::Failure, 1, {"Fetch encountered an error.", "local default values stay in force", "Fetch failed for unknown reason"}},
        {O::Throttled, 1, {"Fetch encountered an error.", "Fetch throttled until 2027-01-01 00:01:00"}},
        {O::Canceled, 1, {"Fetch canceled."}},
        {O::Pending, 0, {"Fetch completed successfully!", "Latest Fetch call still pending."}},
        {O::Throw, 0, {"scripted fetch exception"}},
    };
    for (const Case& c : cases) {
        // One manager lives through all five cases, so the log and the counter are reset for each.
        // `fetched` is not reset, because it must stay empty from the first case to the last.
        log.lines.clear();
        configInitialized = 0;
        remote->outcomes = {c.outcome};
        fetch(m);
        for (auto& line : c.lines) EXPECT_TRUE(log.has(line)) << line;
        EXPECT_EQ(configInitialized, c.raises);
        // The server map holds 45 throughout, so 30 here and in the typed settings shows that no
        // outcome other than success lets fetched values through.
        EXPECT_EQ(m->remote_Data[5].DefaultValue_Number, 30);
        EXPECT_EQ(RemoteSettings::of(*engine).Interstitial_Cooldown(), 30);
        EXPECT_TRUE(fetched.empty());
        EXPECT_FALSE(log.has("Custom remote values applied"));
    }
}

TEST_F(MivraAnalysisManagerTest, AFetchFailedOfflineIsMadeAgainOnceTheNetworkIsBack) {
    MivraAnalysisManager* m = manager(shipped());
    remote->serverValues = {{"Interstitial_Cooldown", RemoteValue("45")}};
    frames(1);
    engine::Network::setOffline(true);
    // Two outcomes are queued: the first fetch uses up the failure, and the repeated one gets the
    // success. The network is taken down before the first fetch, so the failure happens while
    // offline.
    remote->outcomes = {ScriptedRemoteConfig::Outcome::Failure, ScriptedRemoteConfig::Outcome::Success};
    fetch(m);
    EXPECT_EQ(RemoteSettings::of(*engine).Interstitial_Cooldown(), 30) << "the defaults stay";
    seconds(60);
    EXPECT_EQ(remote->fetches, 1) << "no fetch while the network is gone";
    engine::Network::setOffline(false);
    // The repeat needs no call from outside: it has to come within 5.1 seconds of the network's
    // return.
    seconds(5.1);
    EXPECT_EQ(remote->fetches, 2);
    EXPECT_EQ(RemoteSettings::of(*engine).Interstitial_Cooldown(), 45) << "recovered without a restart";
    // A further minute online brings no third fetch, so the success has ended the retrying.
    seconds(60);
    EXPECT_EQ(remote->fetches, 2) << "once";
}

TEST_F(MivraAnalysisManagerTest, EveryFetchFetchesAndNotifiesAgain) {
    MivraAnalysisManager* m = manager(shipped());
    frames(1);
    remote->serverValues = {{"Interstitial_Cooldown", RemoteValue("45")}};
    fetch(m);
    // The same key now carries another value. An earlier success must not cut the second fetch
    // short: it is activated too, moves the entry from 45 to 50 and raises both events again.
    remote->serverValues = {{"Interstitial_Cooldown", RemoteValue("50")}};
    fetch(m);
    EXPECT_EQ(remote->fetches, 2);
    EXPECT_EQ(remote->activations, 2);
    EXPECT_EQ(m->remote_Data[5].DefaultValue_Number, 50);
    EXPECT_EQ(fetched.size(), 2u);
    EXPECT_EQ(configInitialized, 2);
}

TEST_F(MivraAnalysisManagerTest, DeviceSettingsEntriesFollowTheManagerOnTheSameObject) {
    SceneObject* proto = make("AdsSettings");
    auto* rules = proto->AddComponent<AdsSettings>();
    rules->lowEndDevices.Devices = {"Vivo 2007"};
    SceneObject* plugin = make("PluginObject");
    auto* device = plugin->AddComponent<DeviceSettingsManager>();
    device->_adsSettingsPrefab.root = Ref<SceneObject>(proto);
    // Applied before the manager's first frame, because the defaults of the two extra JSON entries
    // are written from the settings this creates.
    device->ApplyDeviceSettings();
    MivraAnalysisManager* m = manager(shipped(), plugin);
    frames(1);
    // Six shipped entries plus two appended ones. They go to the end, so the positions of the
    // shipped entries do not move.
    ASSERT_EQ(m->remote_Data.size(), 8u);
    EXPECT_EQ(m->remote_Data[6].name, "Device_Settings");
    EXPECT_EQ(m->remote_Data[6].type, DataType::JSON);
    EXPECT_EQ(m->remote_Data[6].DefaultValue_Json, DeviceSettingsCodec::modelJson(device->_adsSettings->deviceSettings).dump());
    EXPECT_EQ(m->remote_Data[7].name, "LowEndDevices");
    EXPECT_EQ(m->remote_Data[7].DefaultValue_Json, R"({"Devices":["Vivo 2007"]})");
    EXPECT_TRUE(log.has("Defaul Device Json Settings {\"platform\":0"));
    EXPECT_TRUE(log.has("Defaul Low End Json Settings {\"Devices\""));

    const std::string rulesJson = R"({"platform":"Android","androidSettings":[]})";
    remote->serverValues = {{"Device_Settings", RemoteValue(rulesJson)}, {"LowEndDevices", RemoteValue(R"({"Devices":[]})")}};
    fetch(m);
    EXPECT_EQ(device->deviceSettingsJson, rulesJson);  // kept for the next application, not applied
    EXPECT_TRUE(log.has("Android Ads Settings Fetched Sucessfully Data: " + rulesJson));
    EXPECT_TRUE(log.has("Low End Devices Ads Settings Fetched Sucessfully Data: {\"Devices\":[]}"));
}

TEST_F(MivraAnalysisManagerTest, WithoutDeviceManagerTheJsonKeysChangeNothing) {
    MivraAnalysisManager* m = manager(shipped());
    frames(1);
    EXPECT_EQ(m->remote_Data.size(), 6u);
    // Neither key occurs in any of the six names, and without a DeviceSettingsManager on the
    // object no entries are appended for them. The fetch still counts as complete and raises
    // OnRemoteConfigInitialized.
    remote->serverValues = {{"Device_Settings", RemoteValue("{}")}, {"LowEndDevices", RemoteValue("{}")}};
    fetch(m);
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(configInitialized, 1);
}

TEST_F(MivraAnalysisManagerTest, AppliedValuesReachTheAdControllerAndBoundHandlers) {
    engine->service<MediationHost>().install<ScriptedMediation>();
    // The static instance is cleared here and again at the end, so a controller from another test
    // cannot stand in for this one, nor this one for a later test's.
    AdController::instance = {};
    SceneObject* plugin = make("PluginObject");
    plugin->AddComponent<AdController>();
    std::vector<FirebaseRemoteData> v = shipped();
    auto* handlers = make("Handlers")->AddComponent<SetRemoteVarible>();
    // Bound on the local list before it is handed to the manager, so the call travels with the
    // entry. It is looked up by method name on the handlers component.
    v[2].onFetched.AddCall(handlers, "SetAppopenSwitch");
    v[2].onFetched.calls.back().dynamic = true;  // takes the raised entry
    MivraAnalysisManager* m = manager(v, plugin);
    RemoteValues relayed;
    AdController::events(*engine).onFirebaseRemoteConfigSuccess.add(this, [&](const RemoteValues& r) { relayed = r; });
    remote->serverValues = {{"Show_AppOpen_Ad", RemoteValue("false")}};
    frames(1);
    fetch(m);
    // The listener writes to the local `relayed`, so it has to be gone before that variable is.
    AdController::events(*engine).onFirebaseRemoteConfigSuccess.removeAll(this);
    EXPECT_EQ(relayed, remote->serverValues);
    // The read falls back to 1, so 0 proves that the handler really stored the fetched false and
    // the key is not merely absent.
    EXPECT_EQ(PreferenceStore::GetInt("showAppOpen", 1), 0);
    AdController::instance = {};
}

TEST_F(MivraAnalysisManagerTest, TheFirstManagerStaysRegistered) {
    MivraAnalysisManager* first = manager(shipped());
    SceneObject* second = make("SecondPlugin");
    manager({}, second);
    frames(2);
    EXPECT_EQ(MivraAnalysisManager::instance(), first);
    // The whole object of the later manager is removed, not just its component.
    EXPECT_EQ(engine->FindObject("SecondPlugin"), nullptr);
    EXPECT_EQ(analytics->dependencyChecks, 1);  // the duplicate never started

    // With the registration cleared, the accessor logs an error and returns null; it does not look
    // for the manager that still exists.
    MivraAnalysisManager::Instance = {};
    EXPECT_EQ(MivraAnalysisManager::instance(), nullptr);
    EXPECT_TRUE(log.has("MivraAnalysisManager instance is null. Make sure the instance is initialized before accessing it."));
}

// The desktop sandbox end to end: a source file changes entry 5; a broken one changes nothing.
TEST_F(MivraAnalysisManagerTest, SandboxSourceDrivesTheEntries) {
    testing_support::TempDir dir;
    const std::string source = dir.str() + "/remote_config.json";
    // Installed before the manager is built, so its fetches go to the sandbox. The latency of 0.1
    // seconds is why the test waits 0.2 seconds after each fetch.
    engine->service<RemoteConfigHost>().install(
        std::make_unique<RemoteConfigSandbox>(dir.str(), nlohmann::json{{"latencySeconds", 0.1}}));
    MivraAnalysisManager* m = manager(shipped());
    frames(1);

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the fetch reads it.
    std::ofstream(source) << R"({"Interstitial_Cooldown": 45, "Show_Banner_Ad": false})";
    m->FetchFireBase();
    seconds(0.2);
    EXPECT_EQ(m->remote_Data[5].DefaultValue_Number, 45);
    EXPECT_FALSE(m->remote_Data[1].DefaultValue_Boolean);

    // The object is never closed, so the text does not parse and the whole file is refused. The
    // entry keeps 45 from the first fetch, although 60 can be read in the text.
    std::ofstream(source) << R"({"Interstitial_Cooldown": 60,)";
    m->FetchFireBase();
    seconds(0.2);
    EXPECT_EQ(m->remote_Data[5].DefaultValue_Number, 45);
    EXPECT_TRUE(log.has("is malformed"));
    EXPECT_TRUE(log.has("Fetch failed for unknown reason"));
    // One raise for the good file and one for the broken one.
    EXPECT_EQ(configInitialized, 2);
}

}  // namespace
