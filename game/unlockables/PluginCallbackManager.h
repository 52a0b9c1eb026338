#pragma once
#include "engine/Prelude.h"

// Routes rewarded-ad payouts into game actions: a requester names the
// action (`reward`) and what it works on (`extraScripts`) before it asks
// the ad controller for a rewarded ad; the payout runs the action. Also
// turns "no rewarded ad ready" into an alert and forwards the rating
// request. Exactly one should be enabled while rewarded ads can pay out.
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
    void promptReviewDialog();
    void BannerAdLoadingSuccessful();
    void BannerAdFailedToLoad();
    void NativeBannerAdFailedToLoad();
    void StaticAdClosed();
    void VideoAdClosed();
    // Loads, without blocking, the scene after the active one in the build order.
    void LoadScene();

    // Reward actions.
    static void SkipLevelReward();
    static void UnlockWeaponPopup();
    static void UnlockWeapon();
};
