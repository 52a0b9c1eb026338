#pragma once
// Answers requests for a tiered ad: with ads switched off it logs that the
// ad cannot be shown; it never shows one.
#include "engine/Prelude.h"

class ThreeTierManager : public Component {
public:
    enum class ThreeTierAd { STATIC = 0, INTERSTITIAL = 1, REWARDED = 2, REWARDED_INTERSTITIAL = 3, OPEN_AD = 4 };

    static void reflect(Reflector<ThreeTierManager>& r);

    // The most recently created manager of the engine; never cleared.
    static inline PerEngine<Ref<ThreeTierManager>, ThreeTierManager> Instance;

    void Awake() override;
    void showAd(ThreeTierAd ad);
};

KB_ENUM(ThreeTierManager::ThreeTierAd, {ThreeTierManager::ThreeTierAd::STATIC, "STATIC"},
        {ThreeTierManager::ThreeTierAd::INTERSTITIAL, "INTERSTITIAL"},
        {ThreeTierManager::ThreeTierAd::REWARDED, "REWARDED"},
        {ThreeTierManager::ThreeTierAd::REWARDED_INTERSTITIAL, "REWARDED_INTERSTITIAL"},
        {ThreeTierManager::ThreeTierAd::OPEN_AD, "OPEN_AD"});
