#pragma once
#include "engine/Prelude.h"

// Routes rewarded-ad payouts into game actions: a requester names the
// action (`reward`) and what it works on (`extraScripts`) before it asks
// the ad controller for a rewarded ad; the payout runs the action.
class PluginCallbackManager : public Component {
public:
    static void reflect(Reflector<PluginCallbackManager>& r);

    using Reward = void (*)();
    // Process-wide; not cleared after a payout.
    static inline Reward reward = nullptr;
    static inline Ref<Object> extraScripts;

    void OnEnable() override;
    void OnDisable() override;

    void GaveReward();        // runs the reward action, if one is set
    void NoRewardedVideo();   // alert "No Video Available"
    void CancelRewardedAd();  // nothing

    // Reward actions.
    static void SkipLevelReward();
};
