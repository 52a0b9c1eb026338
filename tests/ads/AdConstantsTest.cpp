/*
 * Checks the stored ad switches, session counting, log colouring, network and collector helpers
 * and the installed-package search of AdConstants. The first fixture gives its engine a temporary
 * data directory, so tests can tell a value held in memory from one that reached the preferences
 * file. Banner effects are observed by counting calls on a scripted mediation SDK. The package
 * tests use a second fixture, with a package list in the engine settings, and several replace the
 * native bridge with one that records calls or plays back scripted answers.
 */
#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "sdk/nativebridge/DesktopNativeBridge.h"
#include "sdk/nativebridge/NativeBridgeHost.h"
#include "sdk/nativebridge/ScriptedNativeBridge.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;
using testing_support::TempDir;

// Preferences go to a directory owned by the fixture, so stored values do not pass from one test
// to another.
class AdConstantsTest : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        engine::EngineConfig c = EngineFixture::config();
        c.dataDir = data.str();
        return c;
    }
    void SetUp() override {
        EngineFixture::SetUp();
    }
    void TearDown() override {
        // The network override and the collector mode are set through static calls, not through
        // this fixture's engine, so each test puts them back; otherwise a forced "not reachable"
        // could reach the next test.
        engine::Network::setOverride(-1);
        engine::Memory::setMode(engine::Memory::Mode::Enabled);
        EngineFixture::TearDown();
    }
    // The value that reached the preferences file.
    int stored(const std::string& key, int def = -99) { return engine::PreferenceStore(engine::PreferenceStore::of(*engine).path()).getInt(key, def); }
    // A controller over the scripted mediation SDK.
    AdController* controller() {
        // The scripted SDK is installed before the component is added, so the controller never
        // meets another one.
        mediation = &engine->service<MediationHost>().install<ScriptedMediation>();
        return make("Plugin")->AddComponent<AdController>();
    }
    TempDir data;
    // Null until controller() has run; tests that read call counts must call it first.
    ScriptedMediation* mediation = nullptr;
};

// Nothing has been written yet, so these answers are the defaults for missing keys: on for the
// three switches, 0 for the session count.
TEST_F(AdConstantsTest, NoStoredKeysMeanAdsRatingAndCrossPromotionOn) {
    EXPECT_TRUE(AdConstants::of(*engine).shouldDisplayAds());
    EXPECT_TRUE(AdConstants::of(*engine).shouldDisplayRateMenu());
    EXPECT_TRUE(AdConstants::of(*engine).shouldDisplayCPMenu());
    EXPECT_EQ(AdConstants::of(*engine).getGameSession(), 0);
}

TEST_F(AdConstantsTest, OnlyTheValueOneSwitchesAKeyOn) {
    // 2, -1 and 100 are the telling values: they are non-zero, yet must read as off, so a plain
    // truth test in place of a comparison with 1 would fail here.
    for (int v : {1, 0, 2, -1, 100}) {
        engine::PreferenceStore::SetInt("ADS_KEY", v);
        engine::PreferenceStore::SetInt("RATE_KEY", v);
        engine::PreferenceStore::SetInt("CP_Menu", v);
        EXPECT_EQ(AdConstants::of(*engine).shouldDisplayAds(), v == 1) << v;
        EXPECT_EQ(AdConstants::of(*engine).shouldDisplayRateMenu(), v == 1) << v;
        EXPECT_EQ(AdConstants::of(*engine).shouldDisplayCPMenu(), v == 1) << v;
    }
}

// No AdController exists in this test, so each switch must work without a banner to hide. A clean
// store after each call shows that the change was flushed.
TEST_F(AdConstantsTest, SwitchesWriteAndFlushWithoutAController) {
    AdConstants::of(*engine).disableAds();
    EXPECT_FALSE(engine::PreferenceStore::of(*engine).dirty());
    // stored() opens a second store on the same file, so the 0 must have been written to disk; a
    // missing key would give -99.
    EXPECT_EQ(stored("ADS_KEY"), 0);
    EXPECT_FALSE(AdConstants::of(*engine).shouldDisplayAds());

    AdConstants::of(*engine).EnableAds();
    EXPECT_FALSE(engine::PreferenceStore::of(*engine).dirty());
    EXPECT_EQ(stored("ADS_KEY"), 1);
    EXPECT_TRUE(AdConstants::of(*engine).shouldDisplayAds());

    AdConstants::of(*engine).userHasRatedApp();
    EXPECT_FALSE(engine::PreferenceStore::of(*engine).dirty());
    EXPECT_EQ(stored("RATE_KEY"), 0);
    EXPECT_FALSE(AdConstants::of(*engine).shouldDisplayRateMenu());
}

// The count of destroyBanner goes 1, 1, 2: disabling ads and rating the app each hide the banner
// once, and enabling ads leaves it alone.
TEST_F(AdConstantsTest, SwitchingOffHidesTheControllersBannerAndSwitchingOnShowsNone) {
    controller();
    AdConstants::of(*engine).disableAds();
    EXPECT_EQ(mediation->count("destroyBanner"), 1);
    AdConstants::of(*engine).EnableAds();
    EXPECT_EQ(mediation->count("destroyBanner"), 1);
    EXPECT_EQ(mediation->count("loadBanner"), 0) << "switching on shows no banner";
    AdConstants::of(*engine).userHasRatedApp();
    EXPECT_EQ(mediation->count("destroyBanner"), 2);
}

TEST_F(AdConstantsTest, GameSessionsCountWithoutFlushingAndPaceTheFirstAppOpen) {
    // Sessions 0, 2, 4 give the first-open case; odd ones do not.
    const bool expected[] = {true, false, true, false, true};
    for (int s = 0; s < 5; ++s) {
        // Both queries come before the count is raised, so the loop index equals the session
        // number. With firstAppOpenSession at its launch value of 2, the even sessions qualify.
        EXPECT_EQ(AdConstants::of(*engine).getGameSession(), s);
        EXPECT_EQ(AdConstants::of(*engine).CanShowFirstAppOpen(), expected[s]) << "session " << s;
        AdConstants::of(*engine).CountGameSession();
        EXPECT_TRUE(engine::PreferenceStore::of(*engine).dirty());
    }
    EXPECT_EQ(stored("GameSession"), -99);  // not written through yet
    // Five increments from 0 leave 5 in memory, and only this flush brings the number to the file.
    engine::PreferenceStore::of(*engine).flush();
    EXPECT_EQ(stored("GameSession"), 5);

    AdConstants::of(*engine).firstAppOpenSession = 0;  // no multiples: never, and no division by zero
    EXPECT_FALSE(AdConstants::of(*engine).CanShowFirstAppOpen());
}

// The bold tag sits inside the colour tag, and empty text still gets both pairs of tags.
TEST_F(AdConstantsTest, ColouredLogText) {
    EXPECT_EQ(AdConstants::Colorize("Fetched", "Green", false), "<color=Green>Fetched</color>");
    EXPECT_EQ(AdConstants::Colorize("Failed", "Red", true), "<color=Red><b>Failed</b></color>");
    EXPECT_EQ(AdConstants::Colorize("", "Red", true), "<color=Red><b></b></color>");

    std::vector<std::string> lines;
    int token = 0;
    // The address of `token` identifies the listener for removal. The lambda holds a reference to
    // the local `lines`, so it must be removed before the test returns.
    engine::Log::onMessage().add(&token, [&](const std::string& m, engine::LogKind) { lines.push_back(m); });
    AdConstants::DebugGreen("SDK ready");
    engine::Log::onMessage().removeAll(&token);
    // Comparing the whole vector also proves that exactly one message was logged.
    EXPECT_EQ(lines, std::vector<std::string>{"<color=green>SDK ready</color>"});
}

TEST_F(AdConstantsTest, InternetReachableOverCarrierOrLocalNetwork) {
    using engine::NetworkReachability;
    struct Row {
        NetworkReachability r;
        bool reachable;
    };
    for (Row row : {Row{NetworkReachability::NotReachable, false},
                    Row{NetworkReachability::ReachableViaCarrierDataNetwork, true},
                    Row{NetworkReachability::ReachableViaLocalAreaNetwork, true}}) {
        // Forcing the state keeps the result independent of the network of the machine that runs
        // the test.
        engine::Network::setOverride(int(row.r));
        EXPECT_EQ(AdConstants::isInternetReachable(), row.reachable);
        EXPECT_EQ(AdConstants::GetInternetStatus(), row.reachable);
    }
}

TEST_F(AdConstantsTest, EnableGCSwitchesTheCollectorOnAndCollects) {
    // Starting from Disabled makes the switch visible; if the mode were already Enabled, the check
    // below would pass without any change.
    engine::Memory::setMode(engine::Memory::Mode::Disabled);
    // The counter is read through a static call and may already be above zero, so the test
    // compares with its earlier value and expects exactly one more collection.
    int before = engine::Memory::collectCount();
    AdConstants::EnableGC();
    EXPECT_EQ(engine::Memory::mode(), engine::Memory::Mode::Enabled);
    EXPECT_EQ(engine::Memory::collectCount(), before + 1);
}

// Six fields are changed on the first engine, then the second engine's copy must still show the
// launch values. A flag shared between engines would fail one of the two sets of checks.
TEST_F(AdConstantsTest, EachEngineHasItsOwnFlagsStartingFromTheLaunchValues) {
    AdConstants& first = AdConstants::of(*engine);
    first.showBannerAd = false;
    first.isLowEndDevice = true;
    first.adDelay = 9;
    first.AdDelayReward = 5;
    first.canShowAOA = false;
    first.currentState = AdConstants::States::OnPause;
    {
        // The inner block ends the second engine before the last checks, so they also show that
        // its destruction leaves the first engine's flags alone. `fresh` must not be used beyond
        // the block.
        engine::Engine second;  // a second game in the same process
        const AdConstants& fresh = AdConstants::of(second);
        EXPECT_NE(&fresh, &first);
        EXPECT_TRUE(fresh.showBannerAd);
        EXPECT_FALSE(fresh.isLowEndDevice);
        EXPECT_EQ(fresh.adDelay, 0);
        EXPECT_EQ(fresh.AdDelayReward, 1);
        EXPECT_TRUE(fresh.canShowAOA);
        EXPECT_EQ(fresh.firstAppOpenSession, 2);
        EXPECT_EQ(fresh.currentState, AdConstants::States::OnGameOver);
    }
    EXPECT_FALSE(first.showBannerAd);
    EXPECT_EQ(first.adDelay, 9);
}

// Supplies three packages through the engine settings, for the bridge that is in place when a test
// installs none of its own.
class InstalledPackagesTest : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        engine::EngineConfig c = EngineFixture::config();
        c.settings["nativebridge"] = {{"installedPackages", {"com.android.vending", "com.android.chrome", "com.example.game"}}};
        return c;
    }
};

// The misses cover a prefix of a listed name, a listed name with a suffix, a difference in case
// only, and the empty string, so the match has to be exact.
TEST_F(InstalledPackagesTest, MatchesWholePackageNamesFromTheSettings) {
    EXPECT_TRUE(AdConstants::checkPackageAppIsPresent("com.android.chrome"));
    EXPECT_TRUE(AdConstants::checkPackageAppIsPresent("com.example.game"));
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("com.android"));
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("com.android.chrome.beta"));
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("COM.ANDROID.CHROME"));
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent(""));
}

// The numbers in the log are object handles: #1 activity, #2 package manager, #3 list, #4 and #5
// the records at indexes 0 and 1. The size is asked once, and since "b.two" is found at index 1,
// the records at 2 and 3 are never fetched.
TEST_F(InstalledPackagesTest, WalksTheListInOrderAndStopsAtTheFirstMatch) {
    auto& bridge = engine->service<NativeBridgeHost>().install<DesktopNativeBridge>();
    bridge.setInstalledPackages({"a.one", "b.two", "c.three", "b.two"});
    ASSERT_TRUE(AdConstants::checkPackageAppIsPresent("b.two"));
    const std::vector<std::string> expected = {
        "static com.knockabout.engine.Player.currentActivity",
        "call #1 getPackageManager()",
        "call #2 getInstalledPackages(int 0)",
        "call #3 size()",
        "call #3 get(int 0)",
        "field #4 packageName",
        "call #3 get(int 1)",
        "field #5 packageName",
    };
    EXPECT_EQ(bridge.calls(), expected);
    EXPECT_EQ(bridge.liveTemporaries(), 0u) << "every local reference released";
}

TEST_F(InstalledPackagesTest, AnEmptyListHasNoPackage) {
    // The new bridge gets no package list, so even a name present in the fixture's settings is not
    // found.
    engine->service<NativeBridgeHost>().install<DesktopNativeBridge>();
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("com.android.chrome"));
}

// Nothing is scripted on this bridge, so the first step, reading the current activity, already
// fails. The search must stop there, log one error and answer false without letting an exception
// out.
TEST_F(InstalledPackagesTest, APlatformWithoutAnActivityHasNoPackages) {
    auto& bridge = engine->service<NativeBridgeHost>().install<ScriptedNativeBridge>();
    std::vector<std::string> errors;
    engine::Log::onMessage().add(this, [&](const std::string& m, engine::LogKind k) {
        if (k == engine::LogKind::Error) errors.push_back(m);
    });
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("com.android.chrome"));
    engine::Log::onMessage().removeAll(this);
    EXPECT_EQ(bridge.calls, std::vector<std::string>{"static com.knockabout.engine.Player.currentActivity"});
    // A fatal assertion, because the next line indexes the first element and would read past the
    // end of an empty vector.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("currentActivity"), std::string::npos) << errors[0];
}

TEST_F(InstalledPackagesTest, AsksForThePackageListWithFlagZero) {
    auto& bridge = engine->service<NativeBridgeHost>().install<ScriptedNativeBridge>();
    int activity = bridge.addObject(), pm = bridge.addObject(), list = bridge.addObject(), record = bridge.addObject();
    // Starts at -1 so that a 0 at the end can only come from the argument that was passed.
    long long flagsSeen = -1;
    bridge.setStatic(NativeBridge::kPlayerClass, "currentActivity", NativeValue::ofObject(activity));
    bridge.setMethod(activity, "getPackageManager", [pm](auto&) { return NativeValue::ofObject(pm); });
    // The handle is captured by value and flagsSeen by reference; at(0) would throw if the call
    // came without an argument.
    bridge.setMethod(pm, "getInstalledPackages", [&, list](const std::vector<NativeValue>& a) {
        flagsSeen = a.at(0).i;
        return NativeValue::ofObject(list);
    });
    bridge.setMethod(list, "size", [](auto&) { return NativeValue::ofInt(1); });
    bridge.setMethod(list, "get", [record](auto&) { return NativeValue::ofObject(record); });
    bridge.setField(record, "packageName", NativeValue::ofString("org.example.app"));
    EXPECT_TRUE(AdConstants::checkPackageAppIsPresent("org.example.app"));
    EXPECT_EQ(flagsSeen, 0);
    // A second search that misses still reads the activity, the manager, the list and the one
    // record, so it takes four references as well: 2 * 4 = 8 in the check below.
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("org.example"));
    EXPECT_EQ(bridge.released, 8) << "four local references per search, all released";
}

}  // namespace
