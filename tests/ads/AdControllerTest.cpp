#include <fstream>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;
using testing_support::TempDir;
using AdType = AdController::AdType;
using Banner = AdController::BannerAdTypes;

class AdControllerTest : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        std::filesystem::create_directories(dir.path / "scenes");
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
        std::ofstream(dir.path / "resources" / "TestRules.json") << R"({"name": "TestRules", "components": [
            {"type": "AdsSettings", "deviceSettings": {"allDevicesSettings": {"banner": false, "RewardedAd": true, "AdDelay": 7}}}]})";
        engine::EngineConfig c;
        c.contentDir = dir.str();
        return c;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        AdConstants::ResetFlags();
        sdk = &engine->service<MediationHost>().install<ScriptedMediation>();
        engine::Log::onMessage().add(this, [this](const std::string& m, engine::LogKind) { lines.push_back(m); });
    }
    void TearDown() override {
        engine::Log::onMessage().removeAll(this);
        AdConstants::ResetFlags();
        EngineFixture::TearDown();
    }
    bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    AdController* controller() { return make("AdsManager")->AddComponent<AdController>(); }

    TempDir dir;
    ScriptedMediation* sdk = nullptr;
    std::vector<std::string> lines;
};

TEST_F(AdControllerTest, CreationRegistersCountsASessionAndPreparesTheSdk) {
    AdController* c = controller();
    EXPECT_EQ(AdController::instance.get(), c);
    EXPECT_EQ(AdConstants::getGameSession(), 1);
    EXPECT_EQ(c->gameObject().scene(), &engine->persistentScene()) << "dontDestroyOnLoad is on by default";
    const std::vector<std::string> setup = {"setMetaData do_not_sell=false", "setMetaData is_child_directed=false",
                                            "setPauseGameOnFullScreenAds true"};
    ASSERT_GE(sdk->calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sdk->calls.begin(), sdk->calls.begin() + 3), setup);
    EXPECT_FALSE(sdk->has("init 1c0f9e3a7")) << "the SDK starts only with StartAdController";
    EXPECT_TRUE(logged("-------- Initializing Banner ad --------"));
    EXPECT_TRUE(logged("-------- Initializing interstitial Ad --------"));
    EXPECT_TRUE(logged("Start adcontroller"));
    EXPECT_EQ(sdk->onImpressionDataReady.size(), 1u);
    EXPECT_TRUE(c->requests.empty());
}

TEST_F(AdControllerTest, CreationAppliesTheDeviceTiersOfItsObject) {
    ASSERT_TRUE(engine->LoadSceneNow("Tiers"));
    ASSERT_TRUE(AdController::instance);
    // No Android rules: the all-devices set applies; the adaptive switch is not part of it.
    EXPECT_FALSE(AdConstants::showBannerAd);
    EXPECT_TRUE(AdConstants::showRewardedAd);
    EXPECT_FALSE(AdConstants::showInterstitialAd);
    EXPECT_EQ(AdConstants::adDelay, 7);
    EXPECT_TRUE(AdConstants::showAdaptiveBannerAd);
    EXPECT_TRUE(logged("applied all settings"));
}

TEST_F(AdControllerTest, EachLaunchCountsOneMoreSession) {
    engine::PreferenceStore::SetInt("GameSession", 4);
    controller();
    EXPECT_EQ(AdConstants::getGameSession(), 5);
}

TEST_F(AdControllerTest, NoBannerSetUpWhenBannersAreSwitchedOff) {
    AdConstants::showBannerAd = false;
    controller();
    EXPECT_FALSE(logged("-------- Initializing Banner ad --------"));
    EXPECT_TRUE(logged("-------- Initializing interstitial Ad --------"));
}

TEST_F(AdControllerTest, ASecondControllerRemovesItselfAndCountsNothing) {
    AdController* first = controller();
    engine::SceneObject* second = make("AdsManager (1)");
    second->AddComponent<AdController>();
    frames(1);
    EXPECT_EQ(AdController::instance.get(), first);
    EXPECT_EQ(AdConstants::getGameSession(), 1);
    EXPECT_EQ(engine->FindObject("AdsManager (1)"), nullptr);
    EXPECT_EQ(sdk->onImpressionDataReady.size(), 1u);
    EXPECT_EQ(sdk->count("setMetaData"), 2);
}

TEST_F(AdControllerTest, StaysInItsSceneWhenToldNotToSurvive) {
    ASSERT_TRUE(engine->LoadSceneNow("Plugin"));
    ASSERT_TRUE(AdController::instance);
    EXPECT_EQ(AdController::instance->gameObject().scene(), &engine->activeScene());
    ASSERT_TRUE(engine->LoadSceneNow("Empty"));
    EXPECT_FALSE(AdController::instance);
    EXPECT_EQ(AdController::Instance(), nullptr);
    EXPECT_TRUE(logged("AdController instance is null. Make sure the instance is initialized before accessing it."));
}

TEST_F(AdControllerTest, RequestsOfTheGameAreLoggedAndKept) {
    AdController* c = controller();
    c->ShowAd(AdType::INTERSTITIAL);
    c->ShowAd(AdType::REWARDED);
    c->LoadAd(AdType::STATIC);
    c->ShowBannerAd(Banner::BANNER);
    c->ResetInterstitialTime();
    c->PromptRateMenu(false);
    const std::vector<std::string> expected = {"ShowAd INTERSTITIAL", "ShowAd REWARDED",       "LoadAd STATIC",
                                               "ShowBannerAd BANNER", "ResetInterstitialTime", "PromptRateMenu false",
                                               "HideBanner"};
    EXPECT_EQ(c->requests, expected);
    EXPECT_TRUE(logged("-------- ShowAd INTERSTITIAL requested --------"));
    EXPECT_TRUE(logged("-------- ShowBannerAd BANNER requested --------"));
    EXPECT_TRUE(logged("-------- Hiding Banner ad --------"));
}

TEST_F(AdControllerTest, KeptRequestsAreBoundedAndKeepTheLatest) {
    AdController* c = controller();
    for (int i = 0; i < 1000; ++i) c->ShowAd(i % 2 ? AdType::REWARDED : AdType::INTERSTITIAL);
    c->LoadAd(AdType::STATIC);
    EXPECT_LE(c->requests.size(), AdController::kKeptRequests);
    EXPECT_GE(c->requests.size(), AdController::kKeptRequests / 2);
    EXPECT_EQ(c->requests.back(), "LoadAd STATIC");
    EXPECT_EQ(c->requests[c->requests.size() - 2], "ShowAd REWARDED");
}

TEST_F(AdControllerTest, RequestsArriveByNameFromContentBindings) {
    AdController* c = controller();
    EXPECT_TRUE(c->SendMessage("ShowAd", engine::Arg::ofInt(int(AdType::REWARDED))));
    EXPECT_TRUE(c->SendMessage("ShowBannerAd", engine::Arg::ofInt(int(Banner::ADAPTIVE))));
    EXPECT_EQ(c->requests, (std::vector<std::string>{"ShowAd REWARDED", "ShowBannerAd ADAPTIVE"}));
}

TEST_F(AdControllerTest, HidingDestroysTheBannerExceptForIdleNative) {
    AdController* c = controller();
    for (Banner b : {Banner::BANNER, Banner::ADAPTIVE, Banner::NATIVE, Banner::IDLE_NATIVE}) {
        c->HideBannerAd(b);
        c->DestroyBannerAd(b);
    }
    EXPECT_EQ(sdk->count("destroyBanner"), 6);
    EXPECT_EQ(c->requests, std::vector<std::string>(6, "HideBanner"));
}

TEST_F(AdControllerTest, ARatedAppGetsNoRatingPromptAndKeepsItsBanner) {
    AdController* c = controller();
    AdConstants::userHasRatedApp();  // hides once itself
    c->requests.clear();
    c->PromptRateMenu(true);
    EXPECT_EQ(c->requests, std::vector<std::string>{"PromptRateMenu true"});
    EXPECT_EQ(sdk->count("destroyBanner"), 1);
}

TEST_F(AdControllerTest, ResetInterstitialTimeRestartsTheCooldownNow) {
    AdController* c = controller();
    double created = c->currentTime_Interstitial;
    seconds(2);
    c->ResetInterstitialTime();
    EXPECT_NEAR(c->currentTime_Interstitial - created, 2.0, 0.05);
}

TEST_F(AdControllerTest, FetchedValuesAreRelayedToTheStaticEvent) {
    AdController* c = controller();
    RemoteValues seen;
    int raised = 0;
    AdController::onFirebaseRemoteConfigSuccess.add(this, [&](const RemoteValues& v) {
        seen = v;
        ++raised;
    });
    RemoteValues values{{"Interstitial_Cooldown", RemoteValue("45")}, {"Show_Banner_Ad", RemoteValue("false")}};
    c->OnFirebaseCompleteFetching(values);
    AdController::onFirebaseRemoteConfigSuccess.removeAll(this);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(seen, values);
}

TEST_F(AdControllerTest, PausePassesToTheSdk) {
    controller();
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    EXPECT_TRUE(sdk->has("onApplicationPause true"));
    EXPECT_TRUE(sdk->has("onApplicationPause false"));
}

}  // namespace
