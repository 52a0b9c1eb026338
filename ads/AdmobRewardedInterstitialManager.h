#pragma once
// Long-lived holder of one flag of the rewarded-interstitial format; no
// operations in this game.
#include "shell/GenericSingletonClass.h"

class AdmobRewardedInterstitialManager : public GenericSingletonClass<AdmobRewardedInterstitialManager> {
public:
    static void reflect(Reflector<AdmobRewardedInterstitialManager>& r);
    bool hasGaveReward = false;
};
