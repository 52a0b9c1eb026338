/*
 * Gives the game one analytics object whose event methods are empty inline bodies, so a call
 * returns with no effect and cannot fail. Instance, inherited from the singleton base, finds or
 * creates that object; it survives scene loads, and a later copy destroys itself in Awake. The
 * enums are argument types for two of the methods, and the tables after the class pair their
 * values with text.
 */
#pragma once
// Named-event facade kept for the game's analytics calls; none of its
// operations sends anything yet.
#include <string>

#include "shell/GenericSingletonClass.h"

// Passing itself as T gives the base a static reference of this exact type. An Awake added here
// must call the base's first, or the instance is not registered at creation.
class AnalyticsManager : public GenericSingletonClass<AnalyticsManager> {
public:
    // Argument of rewarded_watch. The numbers are written out, so inserting a value does not shift
    // the others; a new value also needs a pair in the table below.
    enum class rewardedstate {
        FREE_COINS = 0,
        EXTRA_LIFE = 1,
        POWER_INCREASE = 2,
        HEALTH_INCREASE = 3,
        UNLOCK_LEVEL = 4,
        NO_VIDEO = 5,
        UNLOCK_PLAYER = 6,
        DOUBLE_COINS = 7
    };
    // Argument of LevelStatus, with the same rule for numbers and table.
    enum class levelState { LEVEL_STARTED = 0, LEVEL_ENDED = 1, HIGH_LEVEL_STARTED = 2, HIGH_LEVEL_ENDED = 3, OTHER_MODES = 4 };

    static void reflect(Reflector<AnalyticsManager>& r);

    bool TimeSpentAnalytics = true;  // not read

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // This group up to PrivacyPolicyDocumentReading, together with rateus and moregames, is what
    // reflect registers by name.
    void MoreGamesQuit() {}
    void MoreGamesCancel() {}
    void MoreGamesMore() {}
    void PrivacyPolicyConsentYes() {}
    void PrivacyPolicyConsentNo() {}
    void PrivacyPolicyDocumentReading() {}
    // Parameter names are kept as comments: callers can read what to pass, and the empty bodies
    // raise no unused-parameter warnings.
    void HouseAdsNameEvent(const std::string& /*name*/) {}
    void HouseAds_SpecificGameEvent_Click(const std::string& /*name*/, const std::string& /*input*/) {}
    void otherads(int /*adcompany*/) {}
    void adsServed(const std::string& /*type*/) {}
    void currentVersion() {}
    void GameStartStatus() {}
    void InternetConnection(bool /*check*/) {}
    void characterUnlock(int /*characterId*/) {}
    void characterDeath(int /*levelId*/, int /*characterId*/) {}
    void miniEvents(const std::string& /*events*/, const std::string& /*status*/) {}
    void rewarded_watch(rewardedstate /*gamestate*/, int /*playerID*/, int /*levelno*/) {}
    void LevelStatus(levelState /*levelstate*/, int /*levelNumber*/) {}
    void rateus() {}
    void moregames() {}
    void MatchesWon() {}
    void MatchesLoss() {}
    void AdsLoadStatus(const std::string& /*loc*/) {}
    void InHouseLoadStatus(const std::string& /*loc*/) {}
    void languageSelect(const std::string& /*lang*/) {}
    void AutoFire(const std::string& /*itemName*/, bool /*status*/) {}
    void crossPromotionAnalysis(const std::string& /*status*/) {}

private:
    void TimeSpent() {}
};

// Each text equals its enumerator's spelling. The table stands after the class because the nested
// enum must be declared before it can be named.
KB_ENUM(AnalyticsManager::rewardedstate, {AnalyticsManager::rewardedstate::FREE_COINS, "FREE_COINS"},
        {AnalyticsManager::rewardedstate::EXTRA_LIFE, "EXTRA_LIFE"},
        {AnalyticsManager::rewardedstate::POWER_INCREASE, "POWER_INCREASE"},
        {AnalyticsManager::rewardedstate::HEALTH_INCREASE, "HEALTH_INCREASE"},
        {AnalyticsManager::rewardedstate::UNLOCK_LEVEL, "UNLOCK_LEVEL"},
        {AnalyticsManager::rewardedstate::NO_VIDEO, "NO_VIDEO"},
        {AnalyticsManager::rewardedstate::UNLOCK_PLAYER, "UNLOCK_PLAYER"},
        {AnalyticsManager::rewardedstate::DOUBLE_COINS, "DOUBLE_COINS"});
// Covers values 0 to 4; a value added to the enum does not appear here by itself.
KB_ENUM(AnalyticsManager::levelState, {AnalyticsManager::levelState::LEVEL_STARTED, "LEVEL_STARTED"},
        {AnalyticsManager::levelState::LEVEL_ENDED, "LEVEL_ENDED"},
        {AnalyticsManager::levelState::HIGH_LEVEL_STARTED, "HIGH_LEVEL_STARTED"},
        {AnalyticsManager::levelState::HIGH_LEVEL_ENDED, "HIGH_LEVEL_ENDED"},
        {AnalyticsManager::levelState::OTHER_MODES, "OTHER_MODES"});
