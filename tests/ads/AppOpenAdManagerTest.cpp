// App-open ads on the scripted network: the tier walk, the 4-hour expiry,
// the show gates and the launcher's launch and foreground attempts.
#include <gtest/gtest.h>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "shell/RemoteSettings.h"
#include "ads/AdmobInitlizationManager.h"
#include "ads/AppOpenAdLauncher.h"
#include "ads/AppOpenAdManager.h"
#include "engine/Prelude.h"
#include "sdk/appopen/AppOpenHost.h"
#include "sdk/appopen/ScriptedAppOpen.h"
#include "tests/support/EngineFixture.h"

namespace {

// Slot 0 is a filler so that a tier number indexes the array directly, matching the numbers 1 to 3
// in tierIndex and in the failure log.
const char* const kTier[4] = {"", "ca-app-pub-0000000000000001/0000000001", "ca-app-pub-0000000000000002/0000000002",
                              "ca-app-pub-0000000000000003/0000000003"};

// Fixture in which nothing happens unprompted: a load waits until the test fills or fails it, and
// time moves only when the test changes clock.
class AppOpenAdManagerTest : public testing_support::EngineFixture {
protected:
    engine::EngineConfig config() override {
        engine::EngineConfig c = EngineFixture::config();
        c.settings["appopen"] = {{"tier1", kTier[1]}, {"tier2", kTier[2]}, {"tier3", kTier[3]}};
        return c;
    }
    // The base SetUp comes first because the lines after it use the engine. The utcNow lambda
    // reads clock at each call, so a test can age an ad by adding to clock after the load.
    void SetUp() override {
        EngineFixture::SetUp();
        AppOpenAdManager::of(*engine).utcNow = [this] { return clock; };
        net = &engine->service<AppOpenHost>().install<ScriptedAppOpen>();
        // This preference has to be on for a show attempt to get anywhere; the gate test sets it
        // to 0 and expects neither a show nor a load.
        PreferenceStore::SetInt("AppOpencheck_", 1);
        Log::onMessage().add(this, [this](const std::string& m, LogKind) { lines.push_back(m); });
    }
    // The log handler and the clock lambda both capture this fixture, so they are detached before
    // the base tears down and before the fixture is destroyed.
    void TearDown() override {
        Log::onMessage().removeAll(this);
        AppOpenAdManager::of(*engine).utcNow = nullptr;
        EngineFixture::TearDown();
    }
    AppOpenAdManager& m() { return *AppOpenAdManager::Instance(); }
    std::string load(int tier) { return std::string("load ") + kTier[tier]; }
    // Counts matching lines, not matches: a line holding the text twice still adds one.
    int logged(const std::string& part) const {
        int n = 0;
        for (auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    // The launcher of the plug-in scene, started.
    AppOpenAdLauncher* launcher() {
        auto* l = make("AppOpenAds")->AddComponent<AppOpenAdLauncher>();
        frames(1);
        return l;
    }
    // An ad held by the manager (its launch attempt spent).
    std::shared_ptr<ScriptedAppOpenAd> held() {
        // With the flag left on, the first filled load would be shown at once, as the launch test
        // expects, and its show would spoil the counts of the tests that use held().
        launcher()->showShowOpenAdOnOpen = false;
        m().LoadAOA();
        return net->fillLoad();
    }

    ScriptedAppOpen* net = nullptr;
    double clock = 1.8e9;  // seconds since the epoch
    std::vector<std::string> lines;
};

TEST_F(AppOpenAdManagerTest, AFailedTierTriesTheNextAndASuccessStartsOverAtTierOne) {
    launcher()->showShowOpenAdOnOpen = false;
    m().LoadAOA();
    ASSERT_EQ(net->calls.back(), load(1));
    net->failLoad("no fill");
    EXPECT_EQ(net->calls.back(), load(2)) << "the next tier at once";
    EXPECT_EQ(logged(std::string("Failed to load AOA tier 1 - id: ") + kTier[1] + ". Reason: no fill"), 1);
    ASSERT_TRUE(net->fillLoad());
    EXPECT_TRUE(m().ad);
    // The index went from 1 to 2 on the failure and returns to 1 on the fill, so the tier that
    // filled is not remembered.
    EXPECT_EQ(m().tierIndex, 1);
    EXPECT_EQ(m().loadTime, clock);
    m().ad.reset();
    m().LoadAOA();
    EXPECT_EQ(net->calls.back(), load(1));
}

TEST_F(AppOpenAdManagerTest, AllThreeTiersFailingRestsAtTierOneWithoutAnotherRequest) {
    m().LoadAOA();
    // Each failure answers the request that the previous failure issued: tier 1, tier 2, then tier
    // 3. The third puts the index back to 1 but sends nothing, which keeps a device without fill
    // from looping through requests.
    for (int i = 0; i < 3; ++i) net->failLoad("no fill");
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(logged("Failed to load AOA tier " + std::to_string(t) + " - id: " + kTier[t]), 1);
    EXPECT_EQ(m().tierIndex, 1);
    EXPECT_EQ(net->pendingLoads(), 0);
    EXPECT_EQ(net->count(load(1)) + net->count(load(2)) + net->count(load(3)), 3);
    m().ShowAdIfAvailable();
    EXPECT_EQ(net->calls.back(), load(1)) << "the next show attempt starts a new walk";
}

TEST_F(AppOpenAdManagerTest, AnAdIsStaleFourHoursAfterItsLoad) {
    auto ad = held();
    // Both sides of the limit are tried: at 14399 seconds the ad is still available, at 14400 it
    // is not, so the age must be strictly below the lifetime.
    clock += AppOpenAdManager::kAdLifetimeSeconds - 1;
    EXPECT_TRUE(m().IsAdAvailable());
    clock += 1;
    EXPECT_FALSE(m().IsAdAvailable()) << "exactly 4 hours old";
    m().ShowAdIfAvailable();
    EXPECT_EQ(ad->shows, 0);
    EXPECT_EQ(net->calls.back(), load(1)) << "a stale ad is reloaded, not shown";
}

TEST_F(AppOpenAdManagerTest, EveryGateStopsTheAttemptWithoutALoad) {
    struct Case {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"AppOpencheck_ never set", [] { PreferenceStore::SetInt("AppOpencheck_", 0); }},
        {"remote entry 2 off", [this] { RemoteSettings::of(*engine).Show_AppOpen_Ad.set(false); }},
        {"ads switched off", [] { PreferenceStore::SetInt("ADS_KEY", 0); }},
        {"another full-screen ad", [this] { AdConstants::of(*engine).resumeFromAds = true; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt by hand so that a gate closed by one case does not stay closed
        // for the next. The calls still pair up, since the framework runs its own SetUp before the
        // body and its own TearDown after it. The case lambdas look up the engine when called, so
        // they reach the new one.
        TearDown();
        SetUp();
        auto ad = held();
        c.close();
        // Taken after the load made by held(), so a further call of whatever kind shows up as a
        // difference.
        int calls = int(net->calls.size());
        m().ShowAdIfAvailable();
        EXPECT_EQ(ad->shows, 0);
        EXPECT_EQ(int(net->calls.size()), calls);
        // Without an ad a show attempt normally starts a load, so this second attempt proves that
        // the gate is checked before the reload as well.
        m().ad.reset();
        m().ShowAdIfAvailable();
        EXPECT_EQ(int(net->calls.size()), calls) << "no reload either";
    }
}

TEST_F(AppOpenAdManagerTest, AShownAdMarksItselfAndReloadsWhenClosed) {
    int reported = 0;
    // The handler holds a reference to the local counter, so it is removed at the end of the test,
    // before the counter goes out of scope.
    AdController::events(*engine).adShownMethod.add(this, [&reported](AdController::AdType t) { reported += t == AdController::AdType::OPEN_AD; });
    auto ad = held();
    m().ShowAdIfAvailable();
    EXPECT_EQ(ad->shows, 1);
    EXPECT_EQ(reported, 1) << "\"ad_app_open\" goes out through the analytics manager";
    // The test raises the ad's events itself. The local shared pointer keeps the ad alive for
    // this, even after the manager has let go of it on close.
    ad->onAdFullScreenContentOpened.raise();
    EXPECT_TRUE(AdConstants::of(*engine).resumeFromAds);
    EXPECT_TRUE(m().isShowingAd);
    m().ShowAdIfAvailable();
    EXPECT_EQ(ad->shows, 1) << "resumeFromAds holds the gate while it shows";
    ad->onAdFullScreenContentClosed.raise();
    EXPECT_FALSE(m().ad);
    EXPECT_FALSE(m().isShowingAd);
    EXPECT_EQ(net->calls.back(), load(1));
    EXPECT_EQ(net->pendingLoads(), 1) << "one reload, not one per show attempt";
    AdController::events(*engine).adShownMethod.removeAll(this);
}

TEST_F(AppOpenAdManagerTest, APresentationFailureDropsTheAdAndReloads) {
    auto ad = held();
    m().ShowAdIfAvailable();
    ad->onAdFullScreenContentFailed.raise(AppOpenAdError{1, "busy"});
    EXPECT_EQ(logged("Failed to present the ad (reason: busy)"), 1);
    EXPECT_FALSE(m().ad);
    EXPECT_FALSE(m().isShowingAd);
    EXPECT_EQ(net->pendingLoads(), 1);
}

TEST_F(AppOpenAdManagerTest, WithCanShowAOAOffTheAdIsBoundButNeverShown) {
    AdConstants::of(*engine).canShowAOA = false;
    auto ad = held();
    // Two attempts still leave one opened handler, so handlers do not pile up with each attempt. A
    // second one would run the opened handling twice for a single ad.
    m().ShowAdIfAvailable();
    m().ShowAdIfAvailable();
    EXPECT_EQ(ad->shows, 0);
    EXPECT_EQ(ad->openedHandlers(), 1);
}

TEST_F(AppOpenAdManagerTest, TheFirstLoadOfALaunchShowsOnceInitialisationIsDone) {
    launcher();
    make("Init")->AddComponent<AdmobInitlizationManager>();
    frames(1);
    seconds(1.1);
    ASSERT_TRUE(net->has("initialize"));
    // Finishing initialisation is what sends the tier 1 request. The launcher's flag is still on,
    // so the fill is shown without a show call from the test, and the flag is then cleared so that
    // this happens once per launch.
    net->finishInit(AppOpenInitStatus{});
    EXPECT_TRUE(AdConstants::of(*engine).isAdmobSDKInitilized);
    ASSERT_EQ(net->calls.back(), load(1));
    auto ad = net->fillLoad();
    EXPECT_EQ(ad->shows, 1);
    EXPECT_FALSE(AppOpenAdLauncher::Instance()->showShowOpenAdOnOpen);
}

TEST_F(AppOpenAdManagerTest, WithShowAppOpenOffTheLaunchShowsNothingButAReturnDoes) {
    // Must be stored before the launcher starts, since starting is when it turns the preference
    // into the two flags checked below.
    PreferenceStore::SetInt("showAppOpen", 0);
    AppOpenAdLauncher* l = launcher();
    EXPECT_FALSE(l->showShowOpenAdOnOpen);
    EXPECT_FALSE(m().showFirstOpen);
    l->LoadAd();
    auto ad = net->fillLoad();
    EXPECT_EQ(ad->shows, 0);
    // A pause followed by a resume stands for leaving the app and coming back; the ad loaded
    // earlier is shown on the return.
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    EXPECT_EQ(ad->shows, 1);
    EXPECT_EQ(logged("App State changed to : True"), 1);
    EXPECT_EQ(logged("App State changed to : False"), 1);
}

TEST_F(AppOpenAdManagerTest, AReturnDuringAFullScreenAdShowsNothingAndClearsTheFlag) {
    auto ad = held();
    AdConstants::of(*engine).resumeFromAds = true;  // an interstitial between its show request and its close
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    EXPECT_EQ(ad->shows, 0);
    // The first return uses up the flag instead of showing. If the flag stayed set, the gate would
    // hold back the ad on later returns too.
    EXPECT_FALSE(AdConstants::of(*engine).resumeFromAds);
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    EXPECT_EQ(ad->shows, 1) << "the next return shows it";
}

}  // namespace
