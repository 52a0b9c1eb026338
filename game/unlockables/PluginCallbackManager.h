#pragma once
#include "engine/Prelude.h"
#include "game/flow/GameState.h"

// Routes rewarded-ad payouts into game actions: a requester names the
// action (`reward`) and what it works on (`extraScripts`) before it asks
// the ad controller for a rewarded ad; the payout runs the action. Also
// turns "no rewarded ad ready" into an alert and forwards the rating
// request. Exactly one should be enabled while rewarded ads can pay out.
class PluginCallbackManager : public Component {
public:
    static void reflect(Reflector<PluginCallbackManager>& r);

    using Reward = GameState::Reward;
    // The engine's (a scene load keeps them); not cleared after a payout.
    static inline EngineValue<Reward, &GameState::reward> reward;
    static inline EngineValue<Ref<Object>, &GameState::extraScripts> extraScripts;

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

    // What the reward actions work on: their contexts implement these (the
    // game manager a skip and the preview's weapon, the weapon menu one
    // watched ad toward a weapon).
    class GameRewards {
    public:
        virtual bool nextLevelPending() const = 0;
        virtual void EndLevel(float delay, bool resetStreak) = 0;
        virtual void _UnlockPunch() = 0;

    protected:
        ~GameRewards() = default;
    };
    class MenuRewards {
    public:
        virtual void _UnlockWeapon() = 0;

    protected:
        ~MenuRewards() = default;
    };

    // Reward actions.
    static void SkipLevelReward();
    static void UnlockWeaponPopup();
    static void UnlockWeapon();
};
