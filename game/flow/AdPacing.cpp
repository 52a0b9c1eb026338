/*
 * Uses the streak in the current GameState to time the ad requests. Without an AdController the
 * requests are dropped, but the streak still moves.
 */
#include "game/flow/AdPacing.h"

#include "ads/AdController.h"
#include "game/flow/GameState.h"
#include "game/flow/SavedKeys.h"

namespace {
AdController* ads() { return AdController::instance.get(); }
int& streak() { return GameState::current().streak; }
}  // namespace

void AdPacing::ShowBanner() {
    if (AdController* ac = ads()) ac->ShowBannerAd(AdController::BannerAdTypes::BANNER);
}

void AdPacing::AtLevelStart(bool bannerOn) {
    // A streak of 0 also passes, since 0 % 10 is 0.
    if (streak() % 10 == 0 && bannerOn) ShowBanner();
}

void AdPacing::AtLevelEnd(int newLevelNumber, int threshold, bool interstitialOn) {
    if (newLevelNumber > threshold) {
        PreferenceStore::SetInt(SavedKeys::AppOpencheck_, 1);
        if (interstitialOn)
            if (AdController* ac = ads()) ac->ShowAd(AdController::AdType::INTERSTITIAL);
        streak() = streak() + 1;
    } else {
        streak() = 4;
    }
}

// Reads the streak AtLevelEnd has just moved: 13 raised to 14 is due.
bool AdPacing::RateDue(int newLevelNumber) { return streak() % 14 == 0 || newLevelNumber == 4; }

void AdPacing::AtSkip() {
    streak() = 1;
    if (AdController* ac = ads()) ac->ResetInterstitialTime();
}
