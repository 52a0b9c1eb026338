/*
 * Registers the component and exposes its single flag to reflection under the member's name.
 */
#include "ads/AdmobRewardedInterstitialManager.h"

KB_COMPONENT(AdmobRewardedInterstitialManager);

void AdmobRewardedInterstitialManager::reflect(Reflector<AdmobRewardedInterstitialManager>& r) {
    r.field("hasGaveReward", &AdmobRewardedInterstitialManager::hasGaveReward);
}
