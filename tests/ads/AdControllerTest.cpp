/*
 * Drives an AdController against a scripted mediation SDK whose callbacks are raised by hand, so a
 * test decides when an ad loads, fails, pays or closes. A test usually gets its controller from
 * started(), sets what the SDK has ready, makes requests and moves the clock with seconds(). It
 * then compares the SDK's call list, the log lines, and the outcomes, shown kinds and sound
 * switches that listen() gathers. The controller shares its state through the engine: the static
 * instance, AdConstants, the remote cooldown, the overlays and the event lists. Set-up order
 * therefore matters, as creation, StartAdController and the SDK's initialization event each do
 * their own part.
 */
#include <fstream>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "sdk/consent/ConsentFormHost.h"
#include "sdk/consent/ScriptedConsentForm.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "shell/InappReviewManager.h"
#include "shell/RemoteSettings.h"
#include "shell/ScreenOverlays.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;
using testing_support::TempDir;
using AdType = AdController::AdType;
using Banner = AdController::BannerAdTypes;

// Scripted mediation and consent are in place before a test creates its controller. The recording
// vectors only grow until a test clears them, so comparing a whole vector covers everything since
// the last clear, and an unexpected extra entry fails the test.
class AdControllerTest : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        std::filesystem::create_directories(dir.path / "scenes");
        // Turns the survival flag off, so this controller belongs to its scene and goes away when
        // Empty is loaded in its place.
        std::ofstream(dir.path / "scenes" / "Plugin.json") << R"({"name": "Plugin", "objects": [
            {"name": "AdsManager", "components": [{"type": "AdController", "dontDestroyOnLoad": false}]}]})";
        std::ofstream(dir.path / "scenes" / "Empty.json") << R"({"name": "Empty", "objects": []})";
        // The controller first, the device tiers after it on the same object: the
        // rules still apply at the controller's creation.
        std::ofstream(dir.path / "scenes" / "Tiers.json") << R"({"name": "Tiers", "objects": [
            {"name": "AdsManager", "components": [
                {"type": "AdController"},
                {"type": "DeviceSettingsManager", "_adsSettingsPrefab": "TestRules"}]}]})";
        std::filesystem::create_directories(dir.path / "resources");
        // There is no interstitial key here, and the tier test expects interstitials to be off
        // afterwards. A key missing from a rule set thus counts as false; it does not leave the
        // setting as it was.
        std::ofstream(dir.path / "resources" / "TestRules.json") << R"({"name": "TestRules", "components": [
            {"type": "AdsSettings", "deviceSettings": {"allDevicesSettings": {"banner": false, "RewardedAd": true, "AdDelay": 7}}}]})";
        engine::EngineConfig c;
        c.contentDir = dir.str();
        c.settings["mediation"] = {{"sdkKey", "1c0f9e3a7"}};
        return c;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        // Has to come before the first controller, which sends metadata to the SDK and subscribes
        // to its impression event as soon as it is created.
        sdk = &engine->service<MediationHost>().install<ScriptedMediation>();
        // Outside any consent region: consent given, as before the player's answer was passed on.
        engine->service<ConsentFormHost>().install<ScriptedConsentForm>().status = ConsentInformationStatus::NotRequired;
        // The kind of message is ignored, so a test that expects an empty list fails on a line of
        // whatever kind.
        engine::Log::onMessage().add(this, [this](const std::string& m, engine::LogKind) { lines.push_back(m); });
    }
    void TearDown() override {
        // The log event is reached without an engine and the handler captures this fixture. Left
        // registered, it could be called after the fixture is gone.
        engine::Log::onMessage().removeAll(this);
        // These events are reached through *engine, so they are emptied before the base class
        // tears down. Some of them are subscribed only by listen() or by a single test, and
        // removing covers both cases.
        for (auto* e : {&AdController::events(*engine).gaveRewardMethod, &AdController::events(*engine).cancelRewardedAdMethod,
                        &AdController::events(*engine).noRewardedVideoMethod, &AdController::events(*engine).interstitialLeadMethod})
            e->removeAll(this);
        AdController::events(*engine).adShownMethod.removeAll(this);
        AdController::events(*engine).bannerShownMethod.removeAll(this);
        AdController::events(*engine).updateGameSoundMethod.removeAll(this);
        EngineFixture::TearDown();
    }
    // Compares whole lines, so a fragment never matches. For a check that something was not logged
    // the text has to be exact, since a misspelt line would pass unnoticed.
    bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    int loggedCount(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
    // AddComponent runs the controller's creation work before it returns, so tests can look at the
    // session count, the instance and the first SDK calls without advancing a frame.
    AdController* controller() { return make("AdsManager")->AddComponent<AdController>(); }
    // A controller whose SDK has started and answers the cooldown with `cooldown` seconds.
    AdController* started(int cooldown = 0) {
        // The default of 0 takes the cooldown out of the way. A test about the declared default
        // must not use this helper, because it always overwrites the value.
        RemoteSettings::of(*engine).Interstitial_Cooldown.set(cooldown);
        AdController* c = controller();
        c->StartAdController();
        sdk->onInitializationCompleted.raise();
        // Drops the calls of creation and start-up, so counts in a test begin at zero. The first
        // interstitial load is among them and is still in flight: until a ready or failed event is
        // raised, a new request starts no second load.
        sdk->calls.clear();
        return c;
    }
    // Records the rewarded outcomes in order.
    void listen() {
        AdController::events(*engine).gaveRewardMethod.add(this, [this] { outcomes.push_back("reward"); });
        AdController::events(*engine).cancelRewardedAdMethod.add(this, [this] { outcomes.push_back("cancel"); });
        AdController::events(*engine).noRewardedVideoMethod.add(this, [this] { outcomes.push_back("no ad"); });
        // Full-screen and banner kinds go into one list by enum name, which lets a test see what
        // the controller reported rather than what was asked for.
        AdController::events(*engine).adShownMethod.add(this, [this](AdType t) { shown.push_back(enumName(t)); });
        AdController::events(*engine).bannerShownMethod.add(this, [this](Banner t) { shown.push_back(enumName(t)); });
        // An ad that silences the game and gives the sound back reads as {false, true}. A second
        // hold, or a release without a hold, shows up as an extra entry.
        AdController::events(*engine).updateGameSoundMethod.add(this, [this](bool on) { sound.push_back(on); });
    }
    // Sets the flag without raising an availability event, which is enough for ShowAd to go ahead.
    // The flag stays set after a show, so later requests find an ad too unless the test clears it.
    void rewardedReady() { sdk->rewardedAvailable = true; }
    // Kept apart from closeRewarded() because the order of the two callbacks, and the time between
    // them, decides whether a request ends in a reward or a cancel.
    void rewardNow() { sdk->onRewarded.raise(RewardPlacement{}, AdInfo{"rewarded_video", "sandbox", "Bidding"}); }
    void closeRewarded() { sdk->onRewardedClosed.raise(AdInfo{"rewarded_video", "sandbox", "Bidding"}); }
    // Raises the event as well as setting the flag: the event ends the load in flight and puts the
    // retry count back to 0.
    void interstitialReady() {
        sdk->interstitialReady = true;
        sdk->onInterstitialReady.raise(AdInfo{"interstitial", "sandbox", "Bidding"});
    }
    void closeInterstitial() {
        // Lowered before the event is raised, because the controller reloads from inside its close
        // handler and should see the used ad as gone.
        sdk->interstitialReady = false;
        sdk->onInterstitialClosed.raise(AdInfo{"interstitial", "sandbox", "Bidding"});
    }
    std::vector<std::string> outcomes, shown;
    std::vector<bool> sound;

    TempDir dir;
    ScriptedMediation* sdk = nullptr;
    std::vector<std::string> lines;
};

TEST_F(AdControllerTest, CreationRegistersCountsASessionAndPreparesTheSdk) {
    AdController* c = controller();
    EXPECT_EQ(AdController::instance.get(), c);
    EXPECT_EQ(AdConstants::of(*engine).getGameSession(), 1);
    EXPECT_EQ(c->gameObject().scene(), &engine->persistentScene()) << "dontDestroyOnLoad is on by default";
    const std::vector<std::string> setup = {"setMetaData do_not_sell=false", "setMetaData is_child_directed=false",
                                            "setPauseGameOnFullScreenAds true"};
    // Stops the test here if there are fewer than three calls; the range built from begin() + 3
    // below would otherwise run past the end.
    ASSERT_GE(sdk->calls.size(), 3u);
    // Compares the first three calls in order, so the metadata and the pause setting must reach
    // the SDK ahead of everything else.
    EXPECT_EQ(std::vector<std::string>(sdk->calls.begin(), sdk->calls.begin() + 3), setup);
    EXPECT_FALSE(sdk->has("init 1c0f9e3a7")) << "the SDK starts only with StartAdController";
    EXPECT_TRUE(logged("-------- Initializing Banner ad --------"));
    EXPECT_TRUE(logged("-------- Initializing interstitial Ad --------"));
    EXPECT_TRUE(logged("Start adcontroller"));
    EXPECT_EQ(sdk->onImpressionDataReady.size(), 1u);
    ASSERT_TRUE(c->iapInstance) << "the rating runner is found or added on the same object";
    EXPECT_EQ(&c->iapInstance->gameObject(), &c->gameObject());
    EXPECT_EQ(InappReviewManager::Runner(), c->iapInstance.get());
}

TEST_F(AdControllerTest, CreationAppliesTheDeviceTiersOfItsObject) {
    ASSERT_TRUE(engine->LoadSceneNow("Tiers"));
    ASSERT_TRUE(AdController::instance);
    // No Android rules: the all-devices set applies; the adaptive switch is not part of it.
    EXPECT_FALSE(AdConstants::of(*engine).showBannerAd);
    EXPECT_TRUE(AdConstants::of(*engine).showRewardedAd);
    EXPECT_FALSE(AdConstants::of(*engine).showInterstitialAd);
    EXPECT_EQ(AdConstants::of(*engine).adDelay, 7);
    EXPECT_TRUE(AdConstants::of(*engine).showAdaptiveBannerAd);
    EXPECT_TRUE(logged("applied all settings"));
}

TEST_F(AdControllerTest, EachLaunchCountsOneMoreSession) {
    // Written before the controller exists, because the count is raised at creation: 4 stored
    // launches become 5.
    engine::PreferenceStore::SetInt("GameSession", 4);
    controller();
    EXPECT_EQ(AdConstants::of(*engine).getGameSession(), 5);
}

TEST_F(AdControllerTest, NoBannerSetUpWhenBannersAreSwitchedOff) {
    // Has to be set before creation, when the controller decides whether to set up its banner
    // callbacks. Switching it off later would leave those handlers in place.
    AdConstants::of(*engine).showBannerAd = false;
    controller();
    EXPECT_FALSE(logged("-------- Initializing Banner ad --------"));
    EXPECT_TRUE(logged("-------- Initializing interstitial Ad --------"));
    AdController::instance->ShowBannerAd(Banner::BANNER);
    EXPECT_EQ(sdk->count("loadBanner"), 1) << "a show still asks for a banner";
    sdk->onBannerLoaded.raise(AdInfo{});
    EXPECT_EQ(sdk->count("displayBanner"), 0) << "but nobody answers its load";
}

TEST_F(AdControllerTest, ASecondControllerRemovesItselfAndCountsNothing) {
    AdController* first = controller();
    engine::SceneObject* second = make("AdsManager (1)");
    second->AddComponent<AdController>();
    // The second controller's object is looked up by name below, and its removal is only expected
    // to be complete after a frame.
    frames(1);
    EXPECT_EQ(AdController::instance.get(), first);
    EXPECT_EQ(AdConstants::of(*engine).getGameSession(), 1);
    EXPECT_EQ(engine->FindObject("AdsManager (1)"), nullptr);
    EXPECT_EQ(sdk->onImpressionDataReady.size(), 1u);
    // count() also matches the beginning of a call. The two are do_not_sell and is_child_directed
    // from the first controller; set-up by the second one would make it four.
    EXPECT_EQ(sdk->count("setMetaData"), 2);
}

TEST_F(AdControllerTest, StaysInItsSceneWhenToldNotToSurvive) {
    ASSERT_TRUE(engine->LoadSceneNow("Plugin"));
    ASSERT_TRUE(AdController::instance);
    EXPECT_EQ(AdController::instance->gameObject().scene(), &engine->activeScene());
    ASSERT_TRUE(engine->LoadSceneNow("Empty"));
    EXPECT_FALSE(AdController::instance);
    // Reading the instance field just gives an empty reference, while going through Instance()
    // returns null and also writes the log line checked next.
    EXPECT_EQ(AdController::Instance(), nullptr);
    EXPECT_TRUE(logged("AdController instance is null. Make sure the instance is initialized before accessing it."));
}

TEST_F(AdControllerTest, StartingInitialisesTheSdkAndTheFirstInterstitialLoadsWhenItIsUp) {
    AdController* c = controller();
    // Separates creation from the start by 3 s. A cooldown counted from creation would then miss
    // the start time by far more than the tolerance of 1e-9.
    seconds(3);
    c->StartAdController();
    EXPECT_NEAR(c->currentTime_Interstitial, engine::Time::realtimeSinceStartup(), 1e-9) << "the cooldown starts here";
    EXPECT_TRUE(sdk->has("setConsent true"));
    EXPECT_TRUE(sdk->has("validateIntegration"));
    EXPECT_EQ(sdk->lastAppKey, "1c0f9e3a7");
    EXPECT_FALSE(c->isSdkInitialized);
    EXPECT_EQ(sdk->count("loadInterstitial"), 0);
    sdk->onInitializationCompleted.raise();
    EXPECT_TRUE(c->isSdkInitialized);
    EXPECT_EQ(sdk->count("loadInterstitial"), 1);
    EXPECT_EQ(sdk->count("loadBanner"), 0) << "showBannerOnIntialization is off";
}

// Formerly the recorder's log-and-keep test: each request now reaches the SDK.
TEST_F(AdControllerTest, RequestsOfTheGameReachTheSdk) {
    started();
    listen();
    AdController* c = AdController::instance.get();
    c->ShowBannerAd(Banner::BANNER);
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"loadBanner 320x50 Bottom"}));
    c->ShowAd(AdType::INTERSTITIAL);  // the first load is still in flight
    EXPECT_TRUE(logged("-------- Interstitial Ad is not ready yet --------"));
    EXPECT_EQ(sdk->count("loadInterstitial"), 0);
    c->ShowAd(AdType::REWARDED);
    EXPECT_EQ(outcomes, std::vector<std::string>{"no ad"});
    rewardedReady();
    // This kind takes the rewarded path: the SDK is asked for a rewarded video and the shown event
    // reports REWARDED.
    c->ShowAd(AdType::REWARDED_INTERSTITIAL);
    EXPECT_TRUE(sdk->has("showRewardedVideo"));
    EXPECT_EQ(shown, std::vector<std::string>{"REWARDED"});
    EXPECT_EQ(sound, std::vector<bool>{false});
    EXPECT_TRUE(AdConstants::of(*engine).resumeFromAds);
    for (const char* line : {"-------- Initializing interstitial Ad --------", "Start adcontroller"})
        EXPECT_TRUE(logged(line)) << line;
    for (const std::string& l : lines) EXPECT_EQ(l.find("requested"), std::string::npos) << l;
}

// Formerly the bounded request list: repeated requests cost one load at a time.
TEST_F(AdControllerTest, RepeatedRequestsAskForOneLoadAtATime) {
    AdController* c = started();
    sdk->onInterstitialReady.raise(AdInfo{});  // the start-up load came back empty-handed
    // STATIC and INTERSTITIAL share one load. The first of the 1000 requests starts it, and the
    // other 999 and the LoadAd after them find it in flight, so they add no SDK call; each ShowAd
    // still logs its line.
    for (int i = 0; i < 1000; ++i) c->ShowAd(i % 2 ? AdType::STATIC : AdType::INTERSTITIAL);
    c->LoadAd(AdType::STATIC);
    EXPECT_EQ(sdk->count("loadInterstitial"), 1);
    EXPECT_EQ(loggedCount("-------- Interstitial Ad is not ready yet --------"), 1000);
    EXPECT_TRUE(c->isInterstitialAdisbeingLoaded());
}

// Formerly the by-name recorder test: content bindings drive the real calls.
TEST_F(AdControllerTest, RequestsArriveByNameFromContentBindings) {
    AdController* c = controller();
    EXPECT_TRUE(c->SendMessage("StartAdController"));
    EXPECT_TRUE(sdk->has("init 1c0f9e3a7"));
    sdk->rewardedAvailable = true;
    // The enum travels as a plain integer, so a binding depends on the numeric values of AdType
    // and BannerAdTypes.
    EXPECT_TRUE(c->SendMessage("ShowAd", engine::Arg::ofInt(int(AdType::REWARDED))));
    EXPECT_TRUE(c->SendMessage("ShowBannerAd", engine::Arg::ofInt(int(Banner::ADAPTIVE))));
    EXPECT_EQ(sdk->count("showRewardedVideo"), 1);
    EXPECT_EQ(sdk->count("loadBanner 320x50 Bottom"), 1) << "the kind follows isAdaptiveBanner, not the argument";
}

TEST_F(AdControllerTest, TheKindsThatDoNothingDoNothing) {
    AdController* c = started();
    listen();
    // Both ads are made ready so that silence means the kind itself is ignored, not that there was
    // nothing to show.
    rewardedReady();
    interstitialReady();
    for (AdType t : {AdType::NO_AD, AdType::OPEN_AD, AdType::OPEN_AD_MAX, AdType::INTERSTITIAL_LIMITED}) {
        c->ShowAd(t);
        c->LoadAd(t);
    }
    c->LoadAd(AdType::REWARDED);
    c->ShowBannerAd(Banner::IDLE_NATIVE);
    c->HideBannerAd(Banner::IDLE_NATIVE);
    // Lets work put off to a later frame come out before the lists are expected to be empty.
    frames(120);
    // The streamed text is evaluated only if the expectation fails, which means the list has an
    // entry, so front() is valid there.
    EXPECT_TRUE(sdk->calls.empty()) << sdk->calls.front();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(AdControllerTest, WithAdsSwitchedOffOnlyRewardedAdsShow) {
    AdController* c = started();
    listen();
    interstitialReady();
    rewardedReady();
    AdConstants::of(*engine).disableAds();
    // Cleared after disableAds, so anything that call did or logged itself is left out of the
    // comparison.
    sdk->calls.clear();
    lines.clear();
    c->ShowBannerAd(Banner::BANNER);
    c->ShowAd(AdType::INTERSTITIAL);
    c->ShowAd(AdType::STATIC);
    c->LoadAd(AdType::INTERSTITIAL);
    // Longer than the interstitial lead of about 1.5 s. A request that had slipped past the switch
    // would have reached the SDK by now.
    seconds(2);
    EXPECT_TRUE(sdk->calls.empty()) << sdk->calls.front();
    EXPECT_TRUE(lines.empty()) << lines.front();
    c->ShowAd(AdType::REWARDED);
    EXPECT_EQ(sdk->calls, std::vector<std::string>{"showRewardedVideo"});
}

TEST_F(AdControllerTest, InterstitialsWaitForTheCooldownAndShowAfterARealTimeLead) {
    AdController* c = started(30);
    listen();
    int leads = 0;
    AdController::events(*engine).interstitialLeadMethod.add(this, [&] { ++leads; });
    c->ShowAd(AdType::INTERSTITIAL);
    EXPECT_TRUE(logged("-------- Interstitial Ad is not ready yet --------")) << "readiness is tested before the cooldown";
    interstitialReady();
    c->ShowAd(AdType::INTERSTITIAL);
    EXPECT_TRUE(logged("Interstitial on Cooldown Delay = 30")) << "the first one waits 30 s from the start";
    seconds(30.05);
    engine->setTimeScale(0);  // a paused game still gets its ad
    // The shown event, the sound switch and resumeFromAds all change at the request itself. The
    // SDK's show follows only after the lead.
    c->ShowAd(AdType::INTERSTITIAL);
    EXPECT_EQ(shown, std::vector<std::string>{"INTERSTITIAL"});
    EXPECT_EQ(leads, 1);
    EXPECT_EQ(sound, std::vector<bool>{false});
    EXPECT_TRUE(AdConstants::of(*engine).resumeFromAds);
    // Nothing at 1.4 s and a show at 1.55 s pin the lead between the two. The time scale is 0 all
    // the while, so a lead counted in game time would never end.
    seconds(1.4);
    EXPECT_EQ(sdk->count("showInterstitial"), 0);
    seconds(0.15);
    EXPECT_EQ(sdk->count("showInterstitial"), 1);
    engine->setTimeScale(1);

    seconds(10);  // the cooldown runs from the close, not the show
    closeInterstitial();
    EXPECT_EQ(sound, (std::vector<bool>{false, true}));
    EXPECT_FALSE(AdConstants::of(*engine).resumeFromAds);
    EXPECT_TRUE(AdConstants::of(*engine).IsAdWasShowing);
    EXPECT_EQ(sdk->count("loadInterstitial"), 1) << "a close reloads";
    interstitialReady();
    lines.clear();
    // Measured from the close, 29.5 s is too early and 30.1 s is enough. Measured from the show it
    // would already be about 39.5 s, and the first of these two requests would have been let
    // through.
    seconds(29.5);
    c->ShowAd(AdType::INTERSTITIAL);
    EXPECT_TRUE(logged("Interstitial on Cooldown Delay = 30"));
    seconds(0.6);
    c->ShowAd(AdType::INTERSTITIAL);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(AdControllerTest, WithoutAFetchTheDeclaredCooldownHoldsInterstitialsBack) {
    // Nothing above the ad layer has written the remote cooldown: its default, 30 s.
    AdController* c = controller();
    c->StartAdController();
    sdk->onInitializationCompleted.raise();
    interstitialReady();
    // A request made during the cooldown is dropped, not queued: nothing shows after the lead has
    // passed, and a second request is needed further down.
    c->ShowAd(AdType::INTERSTITIAL);
    seconds(1.6);
    EXPECT_EQ(sdk->count("showInterstitial"), 0);
    EXPECT_EQ(loggedCount("Interstitial on Cooldown Delay = 30"), 1);
    // 1.6 s have passed since the start, so this makes 30.1 s, just beyond the default cooldown.
    seconds(28.5);
    c->ShowAd(AdType::INTERSTITIAL);
    seconds(1.6);
    EXPECT_EQ(sdk->count("showInterstitial"), 1);
}

TEST_F(AdControllerTest, InterstitialLoadAndShowFailuresRetryAndReload) {
    AdController* c = started();
    listen();
    const MediationError noFill{509, "No fill"};
    // The wait doubles with each failure in a row: 2, 4, then 8 s. Every step is checked from both
    // sides, with no load 0.1 s before the wait ends and exactly one 0.1 s after it. The first
    // failure answers the start-up load.
    for (float wait : {2.f, 4.f, 8.f}) {
        sdk->onInterstitialLoadFailed.raise(noFill);
        sdk->calls.clear();
        seconds(wait - 0.1);
        EXPECT_EQ(sdk->count("loadInterstitial"), 0) << wait;
        seconds(0.2);
        EXPECT_EQ(sdk->count("loadInterstitial"), 1) << wait;
    }
    EXPECT_TRUE(logged("-------- Interstitial failed to load with error code: No fill --------"));
    interstitialReady();
    EXPECT_EQ(c->interstitialRetryAttempt(), 0);
    c->ShowAd(AdType::INTERSTITIAL);
    // Passes the lead, so the SDK has been asked to show before the failure is reported.
    seconds(1.6);
    sdk->calls.clear();
    sdk->interstitialReady = false;
    sdk->onInterstitialShowFailed.raise(MediationError{520, "not ready"}, AdInfo{});
    EXPECT_EQ(sound, (std::vector<bool>{false, true}));
    EXPECT_FALSE(AdConstants::of(*engine).resumeFromAds);
    // A failed show asks for the next ad at once, while a failed load has to wait out the
    // back-off.
    EXPECT_EQ(sdk->calls, std::vector<std::string>{"loadInterstitial"});
}

TEST_F(AdControllerTest, ARewardedRequestEndsInExactlyOneOutcome) {
    // Reward before the close, none, duplicates, a late one inside the grace,
    // and one after it.
    struct Case {
        const char* what;
        std::vector<double> rewardsAt;  // seconds after the close (negative: before it)
        std::vector<std::string> expected;
    };
    // The last two cases bracket the grace after a close: a reward at 0.4 s still pays, and at 0.6
    // s the request has already ended as a cancel.
    const Case cases[] = {
        {"reward before the close", {-1}, {"reward"}},
        {"no reward", {}, {"cancel"}},
        {"duplicate rewards", {-2, -1, -0.5}, {"reward"}},
        {"duplicates trailing the close", {0.1, 0.2, 0.3}, {"reward"}},
        {"a reward 0.4 s after the close", {0.4}, {"reward"}},
        {"a reward 0.6 s after the close", {0.6}, {"cancel"}},
    };
    AdController* c = started();
    listen();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        outcomes.clear();
        seconds(1.1);  // past the previous ad's rewarded delay
        rewardedReady();
        c->ShowAd(AdType::REWARDED);
        ASSERT_TRUE(c->rewardedDecisionPending());
        // Negative times only mark a reward as coming before the close. These are raised back to
        // back, with no time between them.
        for (double t : k.rewardsAt)
            if (t < 0) rewardNow();
        seconds(0.05);
        closeRewarded();
        // Holds how much of the time since the close has been played. seconds() takes a step, not
        // a point in time, so rewards at 0.1, 0.2 and 0.3 become three steps of 0.1.
        double at = 0;
        for (double t : k.rewardsAt) {
            if (t < 0) continue;
            seconds(t - at);
            at = t;
            rewardNow();
        }
        // Longer than the grace, so a cancel still waiting is raised and a second outcome would
        // have time to appear.
        seconds(2);
        EXPECT_EQ(outcomes, k.expected);
        EXPECT_FALSE(c->rewardedDecisionPending());
    }
}

TEST_F(AdControllerTest, ASecondRewardedRequestWithinASecondOfTheCloseGetsNoAd) {
    AdController* c = started();
    listen();
    rewardedReady();
    c->ShowAd(AdType::REWARDED);
    rewardNow();
    closeRewarded();
    seconds(0.9);
    // The SDK still reports an ad as available here. The refusal comes from the one-second delay
    // after the close: 0.9 s is too soon, and 1.1 s below is enough.
    c->ShowAd(AdType::REWARDED);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"reward", "no ad"}));
    EXPECT_TRUE(logged("-------- Rewarded Ad is not ready yet --------"));
    seconds(0.2);
    c->ShowAd(AdType::REWARDED);
    EXPECT_EQ(sdk->count("showRewardedVideo"), 2);
}

TEST_F(AdControllerTest, ALateRewardAfterTheDecisionPaysNothingAndTheNextRequestStartsClean) {
    AdController* c = started();
    listen();
    rewardedReady();
    c->ShowAd(AdType::REWARDED);
    closeRewarded();
    seconds(0.6);
    rewardNow();  // too late: already decided
    EXPECT_EQ(outcomes, std::vector<std::string>{"cancel"});
    // A late reward still sets this flag although the request has been decided. The next ShowAd
    // has to clear it, or the close that follows would pay for an ad that earned nothing.
    EXPECT_TRUE(AdConstants::of(*engine).sawRewarded);
    seconds(1);
    c->ShowAd(AdType::REWARDED);
    EXPECT_FALSE(AdConstants::of(*engine).sawRewarded);
    closeRewarded();
    seconds(1);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"cancel", "cancel"}));
}

TEST_F(AdControllerTest, ARewardedCloseCancelsAnInterstitialInItsLead) {
    AdController* c = started();
    listen();
    interstitialReady();
    rewardedReady();
    c->ShowAd(AdType::INTERSTITIAL);
    seconds(0.5);
    c->ShowAd(AdType::REWARDED);
    rewardNow();
    closeRewarded();
    // The lead had about 1 s left when the rewarded ad was requested. Waiting 3 s gives a lead
    // that was not cancelled ample time to show its ad.
    seconds(3);
    EXPECT_EQ(sdk->count("showInterstitial"), 0);
    EXPECT_EQ(outcomes, std::vector<std::string>{"reward"});
}

TEST_F(AdControllerTest, APaidRewardRestartsTheCooldownWhenAsked) {
    AdController* c = started(30);
    c->shouldResetIntersititialTimeOnReward = true;
    // Puts the 30 s cooldown from the start well behind, so the refusal at the end can only come
    // from the restart by the paid reward.
    seconds(40);
    rewardedReady();
    c->ShowAd(AdType::REWARDED);
    rewardNow();
    closeRewarded();
    interstitialReady();
    c->ShowAd(AdType::INTERSTITIAL);
    EXPECT_TRUE(logged("Interstitial on Cooldown Delay = 30"));
}

TEST_F(AdControllerTest, ARewardedShowFailureGetsNoAdAndReloadsAfterTheBackOff) {
    AdController* c = started();
    listen();
    rewardedReady();
    c->ShowAd(AdType::REWARDED);
    sdk->rewardedAvailable = false;
    sdk->calls.clear();
    sdk->onRewardedShowFailed.raise(MediationError{520, "gone"}, AdInfo{});
    EXPECT_EQ(outcomes, std::vector<std::string>{"no ad"});
    EXPECT_EQ(sound, (std::vector<bool>{false, true}));
    closeRewarded();  // a stray close after the failure decides nothing more
    seconds(1);
    EXPECT_EQ(outcomes, std::vector<std::string>{"no ad"});
    // Together with the second above this is 1.9 s after the failure, still inside the back-off;
    // the next step reaches 2.1 s, when the load has gone out.
    seconds(0.9);
    EXPECT_EQ(sdk->count("loadRewardedVideo"), 0);
    seconds(0.2);
    EXPECT_EQ(sdk->count("loadRewardedVideo"), 1) << "2 s after the first failure";
    EXPECT_TRUE(c->isRewardedAdisbeingLoaded());
    sdk->onRewardedAvailable.raise(AdInfo{});
    EXPECT_FALSE(c->isRewardedAdisbeingLoaded());
}

TEST_F(AdControllerTest, BannerLoadsRetryAfterTwoFourAndEightSecondsUntilTheFirstLoads) {
    AdController* c = started();
    listen();
    // Set after the SDK came up, so it starts no banner by itself. The test checks further down
    // that the flag has been cleared by then.
    c->showBannerOnIntialization = true;
    c->ShowBannerAd(Banner::BANNER);
    const MediationError noFill{509, "No fill"};
    for (float wait : {2.f, 4.f, 8.f}) {
        sdk->onBannerLoadFailed.raise(noFill);
        sdk->calls.clear();
        seconds(wait - 0.1);
        EXPECT_EQ(sdk->count("loadBanner"), 0) << wait;
        seconds(0.2);
        EXPECT_EQ(sdk->count("loadBanner"), 1) << wait;
    }
    EXPECT_FALSE(c->showBannerOnIntialization);
    EXPECT_TRUE(logged("-------- Banner ad failed to load with error code: No fill --------"));
    sdk->onBannerLoaded.raise(AdInfo{"banner", "sandbox", "Bidding"});
    EXPECT_TRUE(sdk->has("displayBanner"));
    EXPECT_TRUE(c->bannerShowing());
    EXPECT_EQ(shown, std::vector<std::string>{"BANNER"});
    c->ShowBannerAd(Banner::NATIVE);
    EXPECT_TRUE(logged("-------- Showing banner ad --------"));
    // After the first banner, a failed reload waits for the next show.
    c->HideBannerAd(Banner::BANNER);
    c->ShowBannerAd(Banner::BANNER);
    sdk->onBannerLoadFailed.raise(noFill);
    sdk->calls.clear();
    // If the doubling went on, the next waits would be 16, 32 and 64 s. 70 s is longer than each
    // of them, so a retry still being scheduled would show.
    seconds(70);
    EXPECT_EQ(sdk->count("loadBanner"), 0);
}

TEST_F(AdControllerTest, AdaptiveBannersTakeTheScreenWidthAndReportTheirKind) {
    AdController* c = started();
    listen();
    c->isAdaptiveBanner = true;
    c->shouldBannerIgnoreNotchArea = true;
    sdk->screenWidth = 800;
    // The argument asks for BANNER, but isAdaptiveBanner decides: the load takes the screen's 800
    // as its width and the shown event reports ADAPTIVE.
    c->ShowBannerAd(Banner::BANNER);
    EXPECT_EQ(sdk->calls, std::vector<std::string>{"loadBanner 800x90 Bottom adaptive"});
    // The two names pull in different directions: shouldBannerIgnoreNotchArea set to true reaches
    // the SDK as respectDisplayCutouts set to true.
    EXPECT_TRUE(sdk->lastBannerSize.respectDisplayCutouts);
    sdk->onBannerLoaded.raise(AdInfo{});
    EXPECT_EQ(shown, std::vector<std::string>{"ADAPTIVE"});
}

TEST_F(AdControllerTest, TwoShowsBeforeTheFirstBannerLoadsStartTwoLoads) {
    AdController* c = started();
    c->ShowBannerAd(Banner::BANNER);
    c->ShowBannerAd(Banner::BANNER);
    // Banner loads are not limited to one at a time as interstitial loads are; until a banner has
    // loaded, each show calls the SDK again.
    EXPECT_EQ(sdk->count("loadBanner"), 2);
}

TEST_F(AdControllerTest, ImpressionDataIsHandedUpUnchanged) {
    started();
    std::vector<ImpressionData> seen;
    AdController::events(*engine).impressionDataMethod.add(this, [&](const ImpressionData& d) { seen.push_back(d); });
    sdk->onImpressionDataReady.raise(ImpressionData{"rewarded_video", "sandbox", "Bidding", 0.012});
    // The handler refers to a local vector and the fixture's teardown does not cover this event,
    // so it is removed before the vector goes out of scope.
    AdController::events(*engine).impressionDataMethod.removeAll(this);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].adUnit, "rewarded_video");
    EXPECT_EQ(seen[0].instanceName, "Bidding");
    EXPECT_DOUBLE_EQ(*seen[0].revenue, 0.012);
}

TEST_F(AdControllerTest, HidingDestroysTheBannerExceptForIdleNative) {
    AdController* c = controller();
    for (Banner b : {Banner::BANNER, Banner::ADAPTIVE, Banner::NATIVE, Banner::IDLE_NATIVE}) {
        c->HideBannerAd(b);
        c->DestroyBannerAd(b);
    }
    // Three kinds times one hide and one destroy make 6, and IDLE_NATIVE adds none. No banner was
    // ever loaded, so the SDK is called whether or not one is up.
    EXPECT_EQ(sdk->count("destroyBanner"), 6);
    EXPECT_EQ(loggedCount("-------- Hiding Banner ad --------"), 6);
}

// Formerly checked the recorder; now the prompt's own effects.
TEST_F(AdControllerTest, ARatedAppGetsNoRatingPromptAndKeepsItsBanner) {
    AdController* c = controller();
    c->PromptRateMenu(false);
    EXPECT_EQ(sdk->count("destroyBanner"), 1) << "the prompt hides the banner";
    AdConstants::of(*engine).userHasRatedApp();  // hides once itself
    lines.clear();
    c->PromptRateMenu(true);
    // One from the first prompt and one from userHasRatedApp. The second prompt adds none,
    // although it is called with true.
    EXPECT_EQ(sdk->count("destroyBanner"), 2);
    EXPECT_TRUE(lines.empty()) << "no dialog is looked for: " << lines.front();
}

TEST_F(AdControllerTest, ResetInterstitialTimeRestartsTheCooldownNow) {
    AdController* c = controller();
    double created = c->currentTime_Interstitial;
    seconds(2);
    c->ResetInterstitialTime();
    // The field is a point in time, not a running count: it is set at creation and moved to the
    // present by the reset, so the difference equals the 2 s waited.
    EXPECT_NEAR(c->currentTime_Interstitial - created, 2.0, 0.05);
}

TEST_F(AdControllerTest, FetchedValuesAreRelayedToTheStaticEvent) {
    AdController* c = controller();
    RemoteValues seen;
    int raised = 0;
    AdController::events(*engine).onFirebaseRemoteConfigSuccess.add(this, [&](const RemoteValues& v) {
        seen = v;
        ++raised;
    });
    RemoteValues values{{"Interstitial_Cooldown", RemoteValue("45")}, {"Show_Banner_Ad", RemoteValue("false")}};
    c->OnFirebaseCompleteFetching(values);
    // The handler writes to locals of this test and the teardown does not list this event, so it
    // has to go before they do.
    AdController::events(*engine).onFirebaseRemoteConfigSuccess.removeAll(this);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(seen, values);
}

TEST_F(AdControllerTest, PausePassesToTheSdk) {
    // StartAdController is not called here, so pauses are passed on even before the SDK has been
    // initialised.
    controller();
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    EXPECT_TRUE(sdk->has("onApplicationPause true"));
    EXPECT_TRUE(sdk->has("onApplicationPause false"));
}

}  // namespace

namespace {

TEST_F(AdControllerTest, ARewardedAdThatNeverEndsIsTakenAsClosedAfterTheBound) {
    // A network lost mid-ad: no close, no failure. The controller holds the game from the show.
    struct Case {
        const char* what;
        bool rewardBeforeTheLoss;
        std::string expected;
    };
    AdController* c = started();
    listen();
    for (const Case& k : {Case{"reward reported", true, "reward"}, Case{"no reward", false, "cancel"}}) {
        SCOPED_TRACE(k.what);
        outcomes.clear();
        sound.clear();
        sdk->calls.clear();
        rewardedReady();
        // A scale other than 1 tells restoring the earlier value apart from simply setting the
        // clock back to normal speed.
        engine->setTimeScale(0.5f);  // slow motion when the player asked
        c->ShowAd(AdType::REWARDED);
        EXPECT_FLOAT_EQ(engine->timeScale(), 0.f) << "the game stands while the ad is open";
        if (k.rewardBeforeTheLoss) rewardNow();
        seconds(60);
        engine->SendApplicationPause(true);  // time in the background does not count
        seconds(100);
        engine->SendApplicationPause(false);
        // The bound starts afresh at the resume. If the 60 s before the pause counted too, this
        // wait would end 59 s past it and the request would already be decided.
        seconds(AdController::kFullScreenTimeout - 1);
        EXPECT_TRUE(outcomes.empty());
        EXPECT_TRUE(c->rewardedDecisionPending());
        EXPECT_FLOAT_EQ(engine->timeScale(), 0.f);
        seconds(2);
        EXPECT_EQ(outcomes, std::vector<std::string>{k.expected});
        EXPECT_FALSE(c->rewardedDecisionPending());
        EXPECT_FLOAT_EQ(engine->timeScale(), 0.5f) << "the clock as it was before the show";
        EXPECT_EQ(sound, (std::vector<bool>{false, true}));
        EXPECT_FALSE(AdConstants::of(*engine).resumeFromAds);
        closeRewarded();  // the close that comes after all decides nothing more
        seconds(2);
        EXPECT_EQ(outcomes.size(), 1u);
        c->ShowAd(AdType::REWARDED);
        EXPECT_EQ(sdk->count("showRewardedVideo"), 2) << "the next request gets its ad";
        rewardNow();
        closeRewarded();
        // Runs past the one-second delay after a rewarded close; without it the first request of
        // the next round would be refused.
        seconds(2);
    }
}

TEST_F(AdControllerTest, AnInterstitialThatNeverEndsGivesBackClockSoundAndTheAppOpenFlag) {
    AdController* c = started();
    listen();
    interstitialReady();
    c->ShowAd(AdType::INTERSTITIAL);
    seconds(AdController::kInterstitialLead + 0.1);
    ASSERT_EQ(sdk->count("showInterstitial"), 1);
    EXPECT_FLOAT_EQ(engine->timeScale(), 0.f);
    // The show came about 0.1 s ago, so this stops roughly 0.9 s short of the bound, and the 2 s
    // further down end about 1.1 s beyond it.
    seconds(AdController::kFullScreenTimeout - 1);
    EXPECT_TRUE(AdConstants::of(*engine).resumeFromAds);
    EXPECT_FLOAT_EQ(engine->timeScale(), 0.f);
    seconds(2);
    EXPECT_FLOAT_EQ(engine->timeScale(), 1.f);
    EXPECT_EQ(sound, (std::vector<bool>{false, true}));
    EXPECT_FALSE(AdConstants::of(*engine).resumeFromAds);
    EXPECT_TRUE(logged("-------- Interstitial neither closed nor failed: taken as closed --------"));
    EXPECT_EQ(sdk->count("loadInterstitial"), 1) << "a new one is asked for, as after a close";
}

TEST_F(AdControllerTest, AClosedAdsRewardHeldWhileTheAppIsAwayStillPays) {
    // The player leaves right after the close; the reward callback waits for the resume.
    AdController* c = started();
    listen();
    rewardedReady();
    c->ShowAd(AdType::REWARDED);
    closeRewarded();
    seconds(0.1);
    engine->SendApplicationPause(true);
    seconds(5);
    EXPECT_TRUE(outcomes.empty()) << "the grace counts foreground time";
    engine->SendApplicationPause(false);
    // Only 0.1 s of the grace has been used, although 5.1 s have passed since the close, so this
    // reward still arrives in time.
    rewardNow();
    seconds(1);
    EXPECT_EQ(outcomes, std::vector<std::string>{"reward"});
}

TEST_F(AdControllerTest, AnInterstitialNeverOpensOverAnotherOverlayAndIsDropped) {
    // Open before the request: nothing starts. Opened during the lead: the
    // request ends there, sound back on, the app-open gate free again.
    AdController* c = started();
    listen();
    for (const char* kind : {ScreenOverlays::kRatingSheet, ScreenOverlays::kWeaponOffer, ScreenOverlays::kThemeUnlock,
                             ScreenOverlays::kRewarded, ScreenOverlays::kAppOpen}) {
        for (bool duringLead : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (duringLead ? ", opened during the lead" : ", open before"));
            sound.clear();
            sdk->calls.clear();
            interstitialReady();
            // The overlay counts as open for as long as this handle lives. It is declared inside
            // the loop, so each round ends with a free screen, on which the last request of the
            // test depends.
            ScreenOverlays::Open overlay;
            if (!duringLead) overlay = ScreenOverlays::of(*engine).open(kind);
            c->ShowAd(AdType::INTERSTITIAL);
            if (duringLead) overlay = ScreenOverlays::of(*engine).open(kind);
            seconds(AdController::kInterstitialLead + 0.1);
            EXPECT_EQ(sdk->count("showInterstitial"), 0);
            EXPECT_TRUE(logged(std::string("-------- Interstitial dropped: ") + kind + " open --------"));
            // A request refused at once never took the sound, so it must not switch it on either.
            // One dropped during its lead has to give back what it took.
            EXPECT_EQ(sound, duringLead ? (std::vector<bool>{false, true}) : std::vector<bool>{});
            EXPECT_FALSE(AdConstants::of(*engine).resumeFromAds);
            EXPECT_EQ(engine->timeScale(), 1.f);
        }
    }
    interstitialReady();
    c->ShowAd(AdType::INTERSTITIAL);
    seconds(AdController::kInterstitialLead + 0.1);
    EXPECT_EQ(sdk->count("showInterstitial"), 1) << "a free screen gets its ad";
}

TEST_F(AdControllerTest, ARewardedRequestCancelsAnInterstitialLeadAndTheSoundStaysOffUntilItCloses) {
    AdController* c = started();
    listen();
    interstitialReady();
    rewardedReady();
    c->ShowAd(AdType::INTERSTITIAL);
    seconds(0.5);
    c->ShowAd(AdType::REWARDED);
    // Ends 0.5 s after the dropped lead would have run out, so an interstitial still on its way
    // would have been shown.
    seconds(AdController::kInterstitialLead);
    EXPECT_EQ(sdk->count("showInterstitial"), 0);
    EXPECT_EQ(sdk->count("showRewardedVideo"), 1);
    EXPECT_TRUE(logged("-------- Interstitial dropped: a rewarded ad comes first --------"));
    // Releasing the interstitial's hold and then taking a new one would read {false, true, false},
    // with the game audible for a moment before the rewarded ad.
    EXPECT_EQ(sound, std::vector<bool>{false}) << "one hold handed to the next: no ON in between";
    EXPECT_TRUE(AdConstants::of(*engine).resumeFromAds) << "the rewarded ad is still open";
    EXPECT_EQ(engine->timeScale(), 0.f);
    rewardNow();
    closeRewarded();
    seconds(1);
    EXPECT_EQ(sound, (std::vector<bool>{false, true}));
    EXPECT_FALSE(AdConstants::of(*engine).resumeFromAds);
    EXPECT_EQ(engine->timeScale(), 1.f);
    EXPECT_EQ(outcomes, std::vector<std::string>{"reward"});
}

TEST_F(AdControllerTest, TheRatingPromptWaitsForTheFullScreenAdToEnd) {
    AdController* c = started();
    listen();
    interstitialReady();
    c->ShowAd(AdType::INTERSTITIAL);
    // Asked for during the lead, when the SDK has not shown anything yet. The prompt has to treat
    // the lead as part of the ad and wait through both.
    c->PromptRateMenu(false);
    seconds(AdController::kInterstitialLead + 0.1);
    EXPECT_EQ(loggedCount("-------- Hiding Banner ad --------"), 0) << "not over the ad";
    EXPECT_EQ(sdk->count("showInterstitial"), 1) << "the rating waits; the ad does not drop for it";
    closeInterstitial();
    // No time passes between the close and this check, so the waiting prompt runs from within the
    // close handling.
    EXPECT_EQ(loggedCount("-------- Hiding Banner ad --------"), 1) << "the prompt follows the close";
}

}  // namespace
