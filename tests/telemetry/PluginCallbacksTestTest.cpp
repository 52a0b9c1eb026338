/*
 * Raises the ad controller's events by hand and checks what PluginCallbacksTest logs or stores.
 * The harness keeps itself in a static instance, which is cleared before each test so that its
 * first harness can register. Tests finish by disabling the harness, which takes its handlers off
 * the controller's events.
 */
#include "tests/telemetry/PluginCallbacksTest.h"

#include <gtest/gtest.h>

#include "tests/telemetry/TelemetryFixture.h"

using namespace telemetry_test;

namespace {

class PluginCallbacksTestTest : public TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        // A harness still registered from an earlier test would make the new one destroy itself in
        // Awake.
        PluginCallbacksTest::instance = {};
    }
};

TEST_F(PluginCallbacksTestTest, LogsTheControllersEventsWhileEnabled) {
    auto* h = make("Harness")->AddComponent<PluginCallbacksTest>();
    AdController::events(*engine).gaveRewardMethod.raise();
    AdController::events(*engine).cancelRewardedAdMethod.raise();
    AdController::events(*engine).noRewardedVideoMethod.raise();
    EXPECT_TRUE(log.has("========== Earned Reward ================="));
    EXPECT_TRUE(log.has("========== Cancel Reward ================="));
    EXPECT_TRUE(log.has(std::string(59, '=') + " No Rewards" + std::string(59, '=')));
    h->setEnabled(false);
    // Emptied after disabling, so a line found below could only come from a handler still
    // subscribed.
    log.lines.clear();
    AdController::events(*engine).gaveRewardMethod.raise();
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PluginCallbacksTestTest, WatchesTheRemoteValueWhoseKeyItContains) {
    auto* h = make("Harness")->AddComponent<PluginCallbacksTest>();
    h->dummyRemoteKey = "Interstitial_Cooldown";
    h->dummyDefaultRemoteValue = 30;
    // "Cooldown" occurs in the watched text and is cut from 12.9 to 12; "Other" does not occur in
    // it, so its 7 is ignored.
    AdController::events(*engine).onFirebaseRemoteConfigSuccess.raise({{"Cooldown", RemoteValue("12.9")}, {"Other", RemoteValue("7")}});
    EXPECT_EQ(h->dummyDefaultRemoteValue, 12);
    AdController::events(*engine).onFirebaseRemoteConfigSuccess.raise({{"Interstitial_Cooldown", RemoteValue("soon")}});
    // "soon" is no number, so 12 from the previous raise stays; the value does not fall back to
    // 30.
    EXPECT_EQ(h->dummyDefaultRemoteValue, 12);
    EXPECT_TRUE(log.has("Error Occur: remote value \"Interstitial_Cooldown\" = \"soon\" is not a number"));
    h->setEnabled(false);
}

TEST_F(PluginCallbacksTestTest, TheFirstHarnessStaysAndSurvivesSceneLoads) {
    auto* first = make("Harness")->AddComponent<PluginCallbacksTest>();
    make("Copy")->AddComponent<PluginCallbacksTest>();
    frames(1);
    EXPECT_EQ(PluginCallbacksTest::Instance(), first);
    EXPECT_EQ(engine->FindObject("Copy"), nullptr);
    // The registered harness has moved to the persistent scene, which is what carries it through
    // scene loads.
    EXPECT_TRUE(first->gameObject().scene()->isPersistent());
    AdController::events(*engine).gaveRewardMethod.raise();
    EXPECT_EQ(log.count("Earned Reward"), 1);  // the copy never subscribed
    first->setEnabled(false);
}

TEST_F(PluginCallbacksTestTest, ReviewPromptOnlyWhileRatingMayBeOffered) {
    auto* h = make("Harness")->AddComponent<PluginCallbacksTest>();
    // A stored 0 holds the prompt back and 1 allows it. The method is called directly, so the
    // check does not depend on the review event.
    PreferenceStore::SetInt("RATE_KEY", 0);
    h->promptReviewDialog();
    EXPECT_FALSE(log.has("Rate event called"));
    PreferenceStore::SetInt("RATE_KEY", 1);
    h->promptReviewDialog();
    EXPECT_TRUE(log.has("Rate event called"));
    h->setEnabled(false);
}

}  // namespace
