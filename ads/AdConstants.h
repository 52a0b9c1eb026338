#pragma once
// The ad policy of one engine: which formats may run, counters and delays
// shared by the ad controller, app-open ads, device tiers and rating
// prompts, and the switches kept in the preference store (ADS_KEY,
// RATE_KEY, CP_Menu, GameSession). Each flag is declared once below with
// its launch value; a new engine starts from them, and only the four
// preference keys persist. Stateless helpers (network, installed packages,
// coloured log text, the collector) stay static.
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

    // An engine service: engine.service<AdConstants>(), or of(engine).
    explicit AdConstants(Engine& engine);
    ~AdConstants();
    AdConstants(const AdConstants&) = delete;
    AdConstants& operator=(const AdConstants&) = delete;
    static AdConstants& of(Engine& engine) { return engine.service<AdConstants>(); }

    States currentState = States::OnGameOver;
    bool shouldShowRateMenu = false;
    bool isfirstTime = false;
    bool isAdmobSDKInitilized = false;
    bool isLowEndDevice = false;
    bool limitAds = false;
    bool showBannerAd = true;
    bool showAdaptiveBannerAd = true;
    bool showNativeBannerAd = true;
    bool showStaticAd = true;
    bool showInterstitialAd = true;
    bool showRewardedAd = true;
    bool showRewardedInterstitialAd = true;
    bool showApplovinAppOpen = true;
    bool showAdmobAppOpen = true;
    int adDelay = 0;         // seconds
    int AdDelayReward = 1;   // seconds between a rewarded close and the next offer
    bool sawRewarded = false;
    bool resumeFromAds = false;
    bool IsAdWasShowing = false;
    bool isUiOverNgui = false;
    bool showAppOpenAfterAd = false;
    int firstAppOpenSession = 2;
    bool canShowAOA = true;

    bool shouldDisplayAds() const;       // ADS_KEY (default 1) == 1
    void disableAds();                   // ADS_KEY = 0, flush, hide the controller's banner
    void EnableAds();                    // ADS_KEY = 1, flush
    bool shouldDisplayRateMenu() const;  // RATE_KEY (default 1) == 1
    void userHasRatedApp();              // RATE_KEY = 0, flush, hide the controller's banner
    bool shouldDisplayCPMenu() const;    // CP_Menu (default 1) == 1
    int getGameSession() const;          // GameSession (default 0)
    void CountGameSession();             // GameSession + 1, not flushed here
    bool CanShowFirstAppOpen() const;    // GameSession a whole multiple of firstAppOpenSession

    static bool isInternetReachable();
    static bool GetInternetStatus();
    // An installed application has exactly this package name (native bridge).
    static bool checkPackageAppIsPresent(const std::string& package);
    static void DebugGreen(const std::string& message);
    static std::string Colorize(const std::string& text, const std::string& color, bool bold);
    static void EnableGC();  // collector on, and a full collection now

private:
    PreferenceStore& store() const;
    void hideControllerBanner();
    Engine& engine_;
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
