/*
 * Logs the ad controller's reward and review events and copies one watched remote value into a
 * number. The first component to wake registers itself and outlives scene loads; a later one
 * destroys its own object. Subscriptions follow enabling and disabling, and registered_ ties them
 * to the component that won in Awake, so Awake has to run before OnEnable.
 */
#include "tests/telemetry/PluginCallbacksTest.h"

#include "shell/NativeAndroidRateDialogListener.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "ads/AdConstants.h"
#include "ads/AdController.h"

void PluginCallbacksTest::reflect(Reflector<PluginCallbacksTest>& r) {
    r.field("dummyRemoteKey", &PluginCallbacksTest::dummyRemoteKey)
        .field("dummyDefaultRemoteValue", &PluginCallbacksTest::dummyDefaultRemoteValue)
        .method("EarnedReward", &PluginCallbacksTest::EarnedReward)
        .method("CancelRewardedAd", &PluginCallbacksTest::CancelRewardedAd)
        .method("NoRewardedVideo", &PluginCallbacksTest::NoRewardedVideo)
        .method("promptReviewDialog", &PluginCallbacksTest::promptReviewDialog);
}

PluginCallbacksTest* PluginCallbacksTest::Instance() {
    PluginCallbacksTest* p = instance.get();
    if (!p) Log::error("PluginCallbacksTest instance is null. Make sure the instance is initialized before accessing it.");
    return p;
}

// The first component wins, unless it is already marked for destruction; then the newcomer may
// take its place.
void PluginCallbacksTest::Awake() {
    PluginCallbacksTest* current = instance.get();
    if (current && current != this && !current->isPendingDestroy()) {
        Destroy(&gameObject());
        return;
    }
    instance = Ref<PluginCallbacksTest>(this);
    // Set only on the path that registers. A duplicate leaves Awake earlier, so its OnEnable
    // subscribes to nothing while its object waits to be destroyed.
    registered_ = true;
    DontDestroyOnLoad(&gameObject());
}

void PluginCallbacksTest::OnEnable() {
    if (!registered_) return;
    AdController::events(Engine::current()).gaveRewardMethod.add(this, &PluginCallbacksTest::EarnedReward);
    AdController::events(Engine::current()).noRewardedVideoMethod.add(this, &PluginCallbacksTest::NoRewardedVideo);
    AdController::events(Engine::current()).cancelRewardedAdMethod.add(this, &PluginCallbacksTest::CancelRewardedAd);
    AdController::events(Engine::current()).reviewDialogMethod.add(this, &PluginCallbacksTest::promptReviewDialog);
    AdController::events(Engine::current()).onFirebaseRemoteConfigSuccess.add(this, &PluginCallbacksTest::OnRemoteDataFetched);
}

// Mirrors OnEnable pair by pair; a handler added there and not removed here would go on being
// called while disabled. It does not test registered_, so removal is also requested for handlers
// that were never added.
void PluginCallbacksTest::OnDisable() {
    AdController::events(Engine::current()).gaveRewardMethod.remove(this, &PluginCallbacksTest::EarnedReward);
    AdController::events(Engine::current()).noRewardedVideoMethod.remove(this, &PluginCallbacksTest::NoRewardedVideo);
    AdController::events(Engine::current()).cancelRewardedAdMethod.remove(this, &PluginCallbacksTest::CancelRewardedAd);
    AdController::events(Engine::current()).reviewDialogMethod.remove(this, &PluginCallbacksTest::promptReviewDialog);
    AdController::events(Engine::current()).onFirebaseRemoteConfigSuccess.remove(this, &PluginCallbacksTest::OnRemoteDataFetched);
}

void PluginCallbacksTest::EarnedReward() { Log::info("========== Earned Reward ================="); }
void PluginCallbacksTest::CancelRewardedAd() { Log::info("========== Cancel Reward ================="); }
void PluginCallbacksTest::NoRewardedVideo() {
    const std::string bar(59, '=');
    Log::info(bar + " No Rewards" + bar);
}

// Does nothing unless the rate menu may be shown. Once the dialog is opened, the banner is hidden
// if a controller is registered.
void PluginCallbacksTest::promptReviewDialog() {
    if (!AdConstants::of(Engine::current()).shouldDisplayRateMenu()) return;
    Log::info("Rate event called");
    NativeAndroidRateDialogListener::Open();
    if (AdController* ads = AdController::instance.get()) ads->HideBanner();
}

void PluginCallbacksTest::OnRemoteDataFetched(const RemoteValues& values) {
    Log::info("Remote values arrived on the user side");
    try {
        for (const auto& [key, value] : values) {
            // The key has to occur inside the watched text, not the other way round: "Cooldown"
            // matches "Interstitial_Cooldown". With several matches, the last one in map order
            // stays.
            if (dummyRemoteKey.find(key) == std::string::npos) continue;
            std::optional<double> d = value.asDouble();
            // Throwing leaves the loop, so keys after the bad one are not looked at, while a value
            // stored earlier in the same pass remains.
            if (!d) throw std::runtime_error("remote value \"" + key + "\" = \"" + value.asString() + "\" is not a number");
            double t = std::trunc(*d);
            // Tested before the cast, because converting a double outside the int range is
            // undefined in C++. 12.9 is cut to 12 and passes; 2147483648 is refused.
            if (t < double(INT32_MIN) || t > double(INT32_MAX))
                throw std::runtime_error("remote value \"" + key + "\" is out of range");
            dummyDefaultRemoteValue = int(t);
        }
    } catch (const std::exception& e) {
        Log::error(std::string("Error Occur: ") + e.what());
    }
}
