/*
 * Registers the newest manager for its engine and answers ad requests with at most a log line.
 */
#include "ads/ThreeTierManager.h"

#include "ads/AdConstants.h"

void ThreeTierManager::reflect(Reflector<ThreeTierManager>& r) { r.method("showAd", &ThreeTierManager::showAd); }

void ThreeTierManager::Awake() { Instance.of(engine()) = Ref<ThreeTierManager>(this); }

void ThreeTierManager::showAd(ThreeTierAd ad) {
    // While ads are on, the request ends here silently.
    if (AdConstants::of(engine()).shouldDisplayAds()) return;
    Log::info(std::string("USER has remove ads ") + enumName(ad) + " cannnot be shown");
}
