/*
 * Drives the ad test panel as its buttons would and checks both directions: presses travel through
 * the AdController to a scripted SDK that records its calls, and log lines come back to the
 * panel's text. The fixture installs that SDK before a test builds a panel or a controller.
 * Cooldown and close delays are crossed by advancing time with seconds(). The last test loads the
 * panel's own scene and follows its way back to the game scene.
 */
#include <filesystem>

#include "ads/AdConstants.h"
#include "ads/AdController.h"
#include "ads/TestingAds.h"
#include "ads/TestingAdsLink.h"
#include "engine/ui/Button.h"
#include "sdk/mediation/MediationHost.h"
#include "sdk/mediation/ScriptedMediation.h"
#include "tests/support/AdsFixture.h"

namespace {

class TestingAdsTest : public testing_support::AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        sdk = &engine->service<MediationHost>().install<ScriptedMediation>();
    }
    TestingAds* panel() {
        engine::SceneObject* o = make("Panel");
        auto* t = o->AddComponent<TestingAds>();
        // The panel is built in code rather than from a scene, so its text has to be wired by
        // hand.
        t->debugText = make("Log", &o->transform())->AddComponent<engine::Text>();
        return t;
    }
    const std::string& shown(TestingAds* t) { return t->debugText->text; }
    ScriptedMediation* sdk = nullptr;
};

TEST_F(TestingAdsTest, EveryButtonBeforeTheControllerExistsDoesNothing) {
    TestingAds* t = panel();
    const engine::TypeInfo& type = engine::typeOf<TestingAds>();
    for (const char* m : {"ShowBanner", "ShowAdaptiveBanner", "ShowNativeBanner", "HideBanner", "DestroyBanner",
                          "HideAdaptiveBanner", "DestroyAdaptiveBanner", "HideNativeBanner", "DestroyNativeBanner",
                          "ShowIdleNativeBanner", "HideIdleNativeBanner", "RequestStaticAd", "ShowStaticAd",
                          "RequestInterstitilAd", "ShowInterstitilAd", "RequestRewardedAd", "ShowRewardedAd",
                          "RequestRewardedInterstitialAd", "ShowRewardedInterstitialAd", "ShowRateUs",
                          "CheckAndShowRewardedAd"}) {
        // SendMessage finds methods by string, so the names here must match the methods letter for
        // letter, odd spellings included.
        ASSERT_NE(type.findMethod(m), nullptr) << m;
        EXPECT_TRUE(t->SendMessage(m)) << m;
    }
    // The streamed front() runs only when the check fails, which is when the list has an element
    // to read.
    EXPECT_TRUE(sdk->calls.empty()) << sdk->calls.front();
    EXPECT_EQ(shown(t), "") << "nothing was logged";
}

TEST_F(TestingAdsTest, ThePanelShowsTheLatestLogLineOnly) {
    TestingAds* t = panel();
    engine::Log::info("first");
    engine::Log::warning("second");
    EXPECT_EQ(shown(t), "\n" + std::string(38, '=') + "\nsecond");
    t->gameObject().SetActive(false);
    engine::Log::info("third");
    EXPECT_EQ(shown(t), "\n" + std::string(38, '=') + "\nsecond") << "a disabled panel does not listen";
}

TEST_F(TestingAdsTest, TheButtonsDriveTheControllerAndItsLinesReachThePanel) {
    auto* c = make("AdsManager")->AddComponent<AdController>();
    c->StartAdController();
    sdk->onInitializationCompleted.raise();
    sdk->interstitialReady = true;
    TestingAds* t = panel();
    t->ShowStaticAd();  // ready but on cooldown
    EXPECT_EQ(shown(t), "\n" + std::string(38, '=') + "\nInterstitial on Cooldown Delay = 30");
    // Drops the calls made during start-up so that the comparison below sees the three presses
    // alone.
    sdk->calls.clear();
    t->ShowBanner();
    t->DestroyNativeBanner();
    t->RequestInterstitilAd();
    // Three presses leave two calls: the interstitial request adds none while an earlier load is
    // pending.
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"loadBanner 320x50 Bottom", "destroyBanner"}))
        << "the start-up load is still in flight";
    sdk->rewardedAvailable = true;
    t->ShowRewardedAd();
    sdk->onRewardedClosed.raise(AdInfo{});
    seconds(0.6);
    t->CheckAndShowRewardedAd();
    EXPECT_EQ(shown(t), "\n" + std::string(38, '=') + "\n========== No Rewarded Ad Available ==========")
        << "within a second of the close, whatever the SDK holds";
    // 0.6 s + 0.5 s puts this check 1.1 s after the close, just past the one-second hold that
    // refused the previous one.
    seconds(0.5);
    t->CheckAndShowRewardedAd();
    EXPECT_EQ(shown(t), "\n" + std::string(38, '=') + "\n========== Rewarded Ad Available ==========");
}

TEST_F(TestingAdsTest, ThePanelSceneIsReachableFromTheDebugMenuAndBack) {
    ASSERT_TRUE(engine->LoadSceneNow("TestingAds"));
    auto* panel = engine::FindObjectOfType<TestingAds>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->debugText);
    int buttons = int(engine::FindObjectsOfType<engine::Button>().size());
    EXPECT_EQ(buttons, 19) << "18 operations and the way back";
    engine::SceneObject* back = engine->FindObject("Back");
    ASSERT_NE(back, nullptr);
    back->GetComponent<engine::Button>()->Press();
    frames(2);
    EXPECT_EQ(engine->activeScene().name(), "GameScene");
    // A link counts if it targets the panel's scene, sits on the object named AdTests and shares
    // it with a Button.
    int links = 0;
    for (TestingAdsLink* l : engine::FindObjectsOfType<TestingAdsLink>(true))
        if (l->sceneName == "TestingAds" && l->gameObject().name() == "AdTests" && l->GetComponent<engine::Button>()) ++links;
    EXPECT_EQ(links, 1) << "the debug menu's button opens the panel";
}

}  // namespace
