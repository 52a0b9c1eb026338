#pragma once
// What is open over the game, one named hold per overlay (the rating
// sheet, a full-screen ad, the weapon offer, a theme unlock, the
// connectivity dialog, ...), so that a full-screen ad can tell whether the
// screen is free before it opens. An engine service.
#include <string>

#include "engine/Prelude.h"
#include "engine/core/HoldSet.h"

class ScreenOverlays {
public:
    using Open = HoldSet::Hold;
    explicit ScreenOverlays(Engine&) {}
    static ScreenOverlays& of(Engine& e) { return e.service<ScreenOverlays>(); }

    // Kinds the ad layer and the game name.
    static constexpr const char* kInterstitial = "interstitial";
    static constexpr const char* kRewarded = "rewarded ad";
    static constexpr const char* kAppOpen = "app-open ad";
    static constexpr const char* kRatingSheet = "rating sheet";
    static constexpr const char* kWeaponOffer = "weapon offer";
    static constexpr const char* kThemeUnlock = "theme unlock";

    [[nodiscard]] Open open(std::string kind) { return set_.take(std::move(kind)); }
    bool any() const { return !set_.empty(); }
    bool has(const std::string& kind) const { return set_.has(kind); }
    // Something other than `kind` is open.
    bool anyBut(const std::string& kind) const;
    // The open overlays but `except`, oldest first, joined by ", " (for log lines).
    std::string list(const std::string& except = "") const;

private:
    HoldSet set_;
};
