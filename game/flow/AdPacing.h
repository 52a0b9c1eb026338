#pragma once
// The ad requests at fixed points of the progression, paced by the
// engine's streak (GameManager::streak): a banner on every tenth streak
// value, an interstitial after each level past the threshold, the rating
// prompt on every fourteenth and at level number 4, and a fresh start after
// a paid skip. The game manager calls these at its level start and end.
class AdPacing {
public:
    // At a level start: the streak banner, when banners are on.
    static void AtLevelStart(bool bannerOn);
    // A won level, with its new level number: past the threshold the
    // app-open permission, an interstitial (when on) and one more streak;
    // at or below it the streak is 4.
    static void AtLevelEnd(int newLevelNumber, int threshold, bool interstitialOn);
    // After AtLevelEnd and the saves: the rating prompt is due.
    static bool RateDue(int newLevelNumber);
    // A paid skip: streak 1 and the interstitial timer restarted.
    static void AtSkip();
    // The start-up banner.
    static void ShowBanner();
};
