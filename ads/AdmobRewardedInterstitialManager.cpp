/*
 * Exposes the hasGaveReward flag to the engine's reflection by name.
 */
#include "ads/AdmobRewardedInterstitialManager.h"

void AdmobRewardedInterstitialManager::reflect(Reflector<AdmobRewardedInterstitialManager>& r) {
    r.field("hasGaveReward", &AdmobRewardedInterstitialManager::hasGaveReward);
}
