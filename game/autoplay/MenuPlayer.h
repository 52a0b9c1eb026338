#pragma once
// The autoplay bot's hands on the menus, through the same pointer taps a
// player makes: between levels it opens the weapon menu, watches rewarded
// ads for a locked card until it unlocks, selects it and closes the menu;
// when the theme menu opens by itself it accepts the theme just reached;
// when a weapon preview is offered it takes it for one ad or declines it.
#include <string>

#include "engine/Prelude.h"

class GameManager;
class WeaponSelectionMenu;
class WeaponCardTemplate;

class MenuPlayer {
public:
    MenuPlayer();
    ~MenuPlayer();
    MenuPlayer(const MenuPlayer&) = delete;
    MenuPlayer& operator=(const MenuPlayer&) = delete;

    // How often the bot visits the weapon menu (levels completed between visits).
    static constexpr int kShopEveryLevels = 3;
    // Longest wait for a rewarded ad's outcome, seconds of real time.
    static constexpr double kAdWait = 20;
    static constexpr int kAdFailures = 5;

    // Called each frame before the bot plays; `idle` when no stroke is in
    // progress and a fresh level is in play, `holding` while a stroke holds
    // the pointer down. True while the menus keep the bot's hands busy (it
    // must not strike, and lets go of a held stroke).
    bool Update(bool idle, bool holding, int levelsCompleted, bool mayShop);

    // Weapons unlocked (the free first one included) and themes unlocked.
    static int UnlockedWeapons();
    static int UnlockedThemes();

private:
    enum class Step { None, Shop, WaitAd, Leave, Close, Theme, Preview, WaitPreviewAd };
    // One tap: pointer down this frame, up the next, at the centre of `target`.
    void tap(SceneObject* target);
    bool tapping();
    WeaponCardTemplate* cardToBuy(WeaponSelectionMenu& menu, int& index) const;
    // The steps; each returns whether the bot's hands stay busy.
    bool visitShop(GameManager& gm, int levelsCompleted);
    bool pickCard(double inStep);
    bool waitForAd(double inStep);
    bool acceptTheme(GameManager& gm, double inStep);
    bool answerPreview(GameManager& gm, double inStep);
    void enter(Step s);

    Step step_ = Step::None;
    double stepStart_ = 0;     // real time
    int shoppedAt_ = -1;       // levels completed at the last visit
    bool adsNeverPay_ = false; // a rewarded ad never paid out: shopping ends
    bool mayShop_ = true;      // false while the run is held to one weapon (--weapon)
    int watchedBefore_ = 0;
    int buying_ = -1;
    bool pressPending_ = false;
    Vec2 pressAt_{0};
    bool themeTapped_ = false;
    bool adFailed_ = false;    // the last rewarded request found no ad or was closed early
    int adFailures_ = 0;       // in a row; the bot stops buying after kAdFailures
};
