#pragma once
// Test harness of the plug-in scene, kept with the tests and out of the
// product: logs the ad controller's rewarded and review events and watches
// one remote value.
#include <string>

#include "engine/Prelude.h"
#include "sdk/remoteconfig/RemoteValue.h"

class PluginCallbacksTest : public Component {
public:
    static void reflect(Reflector<PluginCallbacksTest>& r);

    static inline Ref<PluginCallbacksTest> instance;
    // `instance`, with an error logged when there is none.
    static PluginCallbacksTest* Instance();

    std::string dummyRemoteKey;       // key text to watch in the remote values
    int dummyDefaultRemoteValue = 0;  // overwritten by the matching remote value

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void EarnedReward();
    void CancelRewardedAd();
    void NoRewardedVideo();
    void promptReviewDialog();
    void OnRemoteDataFetched(const RemoteValues& values);

private:
    bool registered_ = false;
};
