/*
 * Adds the ad layer's component types to the engine's type registry in a single call.
 * FullScreenSound and AppOpenAdManager are not in the list because they are engine services,
 * reached through their own of(), not components.
 */
#include "ads/AdsModule.h"

#include "ads/AdController.h"
#include "ads/AdmobInitlizationManager.h"
#include "ads/AdmobRewardedInterstitialManager.h"
#include "ads/AppOpenAdLauncher.h"
#include "ads/AppTrackingTransparencyExample.h"
#include "ads/BannerSafeArea.h"
#include "ads/GoogleAppTracking.h"
#include "ads/TestingAds.h"
#include "ads/TestingAdsLink.h"
#include "ads/ThreeTierManager.h"

void AdsModule::registerAll() {
    engine::TypeRegistry::add<AdController, AdmobInitlizationManager, AdmobRewardedInterstitialManager, AppOpenAdLauncher,
                              AppTrackingTransparencyExample, BannerSafeArea, GoogleAppTracking, TestingAds, TestingAdsLink,
                              ThreeTierManager>();
}
