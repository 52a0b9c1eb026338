#pragma once
// Process-wide ad policy: which formats may run, counters and delays shared
// by the ad controller, app-open ads, device tiers and rating prompts, and
// helpers over the preference store (ADS_KEY, RATE_KEY, CP_Menu,
// GameSession), the network, installed packages and coloured log text.
// The flags start from the values below at every launch; only the four
// preference keys persist.
#include <string>

#include "engine/Prelude.h"

class AdConstants {
public:
    enum class States {
        OnGameOver = 0,
        OnPlaying = 1,
        OnBecomeActive = 2,
        OnPause = 3,
        OnMainMenu = 4,
        OnMoreGames = 5,
        OnHalfSummaryMenu = 6,
        Default = 7,
        OnRewarded = 8,
        OnRewardedInterstitial = 9
    };
    enum class RewardedAdsShowState { None = 0, Rewarded = 1, RewardedInterstitial = 2 };

    AdConstants() = delete;

    static inline States currentState = States::OnGameOver;
    static inline bool shouldShowRateMenu = false;
    static inline bool isfirstTime = false;
    static inline bool isAdmobSDKInitilized = false;
    static inline bool isLowEndDevice = false;
    static inline bool limitAds = false;
    static inline bool showBannerAd = true;
    static inline bool showAdaptiveBannerAd = true;
    static inline bool showNativeBannerAd = true;
    static inline bool showStaticAd = true;
    static inline bool showInterstitialAd = true;
    static inline bool showRewardedAd = true;
    static inline bool showRewardedInterstitialAd = true;
    static inline bool showApplovinAppOpen = true;
    static inline bool showAdmobAppOpen = true;
    static inline int adDelay = 0;         // seconds
    static inline int AdDelayReward = 1;   // seconds between a rewarded close and the next offer
    static inline bool sawRewarded = false;
    static inline bool resumeFromAds = false;
    static inline bool IsAdWasShowing = false;
    static inline bool isUiOverNgui = false;
    static inline bool showAppOpenAfterAd = false;
    static inline int firstAppOpenSession = 2;
    static inline bool canShowAOA = true;

    // Every flag above back to its launch value (a new run in the same process: tests).
    static void ResetFlags();

    static bool shouldDisplayAds();   // ADS_KEY (default 1) == 1
    static void disableAds();         // ADS_KEY = 0, flush, hide the controller's banner
    static void EnableAds();          // ADS_KEY = 1, flush
    static bool shouldDisplayRateMenu();  // RATE_KEY (default 1) == 1
    static void userHasRatedApp();    // RATE_KEY = 0, flush, hide the controller's banner
    static bool shouldDisplayCPMenu();    // CP_Menu (default 1) == 1
    static int getGameSession();      // GameSession (default 0)
    static void CountGameSession();   // GameSession + 1, not flushed here
    static bool CanShowFirstAppOpen();  // GameSession a whole multiple of firstAppOpenSession
    static bool isInternetReachable();
    static bool GetInternetStatus();
    // An installed application has exactly this package name (native bridge).
    static bool checkPackageAppIsPresent(const std::string& package);
    static void DebugGreen(const std::string& message);
    static std::string Colorize(const std::string& text, const std::string& color, bool bold);
    static void EnableGC();  // collector on, and a full collection now
};

KB_ENUM(AdConstants::States, {AdConstants::States::OnGameOver, "OnGameOver"},
        {AdConstants::States::OnPlaying, "OnPlaying"}, {AdConstants::States::OnBecomeActive, "OnBecomeActive"},
        {AdConstants::States::OnPause, "OnPause"}, {AdConstants::States::OnMainMenu, "OnMainMenu"},
        {AdConstants::States::OnMoreGames, "OnMoreGames"},
        {AdConstants::States::OnHalfSummaryMenu, "OnHalfSummaryMenu"}, {AdConstants::States::Default, "Default"},
        {AdConstants::States::OnRewarded, "OnRewarded"},
        {AdConstants::States::OnRewardedInterstitial, "OnRewardedInterstitial"});
KB_ENUM(AdConstants::RewardedAdsShowState, {AdConstants::RewardedAdsShowState::None, "None"},
        {AdConstants::RewardedAdsShowState::Rewarded, "Rewarded"},
        {AdConstants::RewardedAdsShowState::RewardedInterstitial, "RewardedInterstitial"});
