#include "ads/AdsModule.h"

#include "ads/AdConstants.h"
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
#include "shell/NativeAndroidRateDialogListener.h"

void AdsModule::registerAll() {
    engine::TypeRegistry::add<AdController, AdmobInitlizationManager, AdmobRewardedInterstitialManager, AppOpenAdLauncher,
                              AppTrackingTransparencyExample, BannerSafeArea, GoogleAppTracking, TestingAds, TestingAdsLink,
                              ThreeTierManager>();
    // The star dialog sits below the ad layer; it tells us when a player goes
    // to the store, and the rating key and ad flags are ours to change.
    static const char owner = 0;
    NativeAndroidRateDialogListener::storeOpening.removeAll(&owner);
    NativeAndroidRateDialogListener::userRated.removeAll(&owner);
    NativeAndroidRateDialogListener::storeOpening.add(&owner, [] { AdConstants::IsAdWasShowing = true; });
    NativeAndroidRateDialogListener::userRated.add(&owner, [] { AdConstants::userHasRatedApp(); });
}
