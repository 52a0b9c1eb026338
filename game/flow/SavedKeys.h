#pragma once
#include <string>

#include "game/unlockables/ThemeType.h"

// Every preference key the game writes or reads, with its default on read.
// Booleans are stored as 1 / 0.
struct SavedKeys {
    // Progress: the list index of the level to play (0-based) and the level
    // number shown to the player (1-based, keeps counting past the list).
    static constexpr const char* levelNo = "levelNo";                // default 0 (1 in the skip event)
    static constexpr const char* levleNo_UI = "levleNo_UI";          // default 1
    static constexpr const char* currentWeaponIndex = "currentWeaponIndex";  // default 0
    static constexpr const char* Theme = "Theme";                    // a ThemeType, default 0 (Vanila)
    static constexpr const char* completedBuildings = "completedBuildings";  // default 0
    static constexpr const char* availableBuildings = "availableBuildings";  // default 0
    static constexpr const char* AppOpencheck_ = "AppOpencheck_";    // default 0; 1 past the threshold level
    static constexpr const char* showAppOpen = "showAppOpen";        // default 1
    static constexpr const char* GoogleAppTracking = "GoogleAppTracking";  // default 0
    static constexpr const char* GameSession = "GameSession";        // default 0
    static constexpr const char* ADS_KEY = "ADS_KEY";                // default 1
    static constexpr const char* RATE_KEY = "RATE_KEY";              // default 1
    static constexpr const char* CP_Menu = "CP_Menu";                // default 1
    static constexpr const char* tROAS = "tROAS";                    // + ad type name, text, default "0"
    static constexpr const char* watchedAd_ = "watchedAd_";          // + weaponID, default 0

    static constexpr int levelNoDefault = 0;
    static constexpr int levelNoSkipDefault = 1;
    static constexpr int levleNo_UIDefault = 1;

    // Composed keys.
    static std::string WatchedAdKey(const std::string& weaponID) { return watchedAd_ + weaponID; }
    static std::string ThemeKey(ThemeType t) { return enumName(t); }
    static std::string RevenueKey(const std::string& adTypeName) { return tROAS + adTypeName; }
};
