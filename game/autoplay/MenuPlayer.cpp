/*
 * Steps through the menus as a state machine: Update runs once a frame, finishes a pending tap,
 * lets an open theme menu or weapon preview take over, then hands the frame to the handler of
 * step_. Each handler compares the time since enter with a waiting limit and either stays, taps
 * and moves on, or falls back to None. Ad failures arrive through two events that raise adFailed_,
 * while success is read from the card's count of watched ads. A true result keeps the bot from
 * striking for that frame.
 */
#include "game/autoplay/MenuPlayer.h"

#include "ads/AdController.h"
#include "engine/input/InputFeed.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameManager.h"
#include "game/flow/SavedKeys.h"
#include "game/unlockables/ThemeSelectionMenu.h"
#include "game/unlockables/WeaponCardTemplate.h"
#include "game/unlockables/WeaponData.h"
#include "game/unlockables/WeaponSelectionMenu.h"

namespace {
constexpr double kMenuSettle = 0.6;     // a menu shows before the bot reads it (s)
constexpr double kThemeCelebrate = 2.0; // the unlock animation and confetti play first (s)
constexpr double kPreviewWatch = 2.5;   // the bot watches the demonstration before deciding (s)
constexpr double kGiveUp = 3.0;         // a tap that changed nothing is tried again after this (s)

// A null root or a path that leads nowhere gives null, which tap reports as a warning instead of
// failing, so callers can pass the result straight on.
SceneObject* child(SceneObject* root, const char* path) {
    if (!root) return nullptr;
    Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// A menu already marked for destruction counts as closed, so the steps do not tap on something
// that is about to go.
WeaponSelectionMenu* openWeaponMenu() {
    for (WeaponSelectionMenu* m : FindObjectsOfType<WeaponSelectionMenu>())
        if (!m->gameObject().isPendingDestroy()) return m;
    return nullptr;
}

// A locked card priced in ads whose price is not reached yet.
bool buyable(const WeaponData& w) {
    // With a price of 3 ads, a weapon with 2 watched is still buyable and one with 3 is not, even
    // if its unlocked value is not 1 yet.
    return PreferenceStore::GetInt(w.weaponID, 0) != 1 && w.priceUnit == PriceUnit::Ads &&
           PreferenceStore::GetInt(SavedKeys::WatchedAdKey(w.weaponID), 0) < w.price;
}
}  // namespace

// Both outcomes, no ad found and ad closed early, raise the same flag; waitForAd treats them
// alike.
MenuPlayer::MenuPlayer() {
    AdController::events(Engine::current()).noRewardedVideoMethod.add(this, [this] { adFailed_ = true; });
    AdController::events(Engine::current()).cancelRewardedAdMethod.add(this, [this] { adFailed_ = true; });
}

// The handlers capture this, so they have to be taken off before the object goes, or a later ad
// event would call into a dead object.
MenuPlayer::~MenuPlayer() {
    AdController::events(Engine::current()).noRewardedVideoMethod.remove(this);
    AdController::events(Engine::current()).cancelRewardedAdMethod.remove(this);
}

int MenuPlayer::UnlockedWeapons() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return 0;
    int n = 0;
    for (size_t i = 0; i < gm->punchesVariations.size(); ++i) {
        SceneObject* t = gm->punchesVariations[i].get();
        auto* d = t ? t->GetComponent<WeaponData>() : nullptr;
        // Index 0 counts without a look at its data or saved state; other entries need a
        // WeaponData and an unlocked id.
        if (i == 0 || (d && gm->IsItemUnlocked(d->weaponID))) ++n;  // the first weapon is free
    }
    return n;
}

int MenuPlayer::UnlockedThemes() {
    int n = 0;
    // The loop ends at SquidGame inclusive, so a theme placed after it in the enum would not be
    // counted.
    for (int t = 0; t <= int(ThemeType::SquidGame); ++t)
        if (t == 0 || PreferenceStore::GetInt(SavedKeys::ThemeKey(ThemeType(t)), 0) == 1) ++n;  // the first is free
    return n;
}

// Entering the step already in progress restarts its clock; acceptTheme and answerPreview use that
// to space out their repeated taps.
void MenuPlayer::enter(Step s) {
    step_ = s;
    stepStart_ = Time::realtimeSinceStartup();
}

// Without a RectTransform nothing is pressed, yet the caller still moves to its next step and
// relies on that step's time limit to get out again.
void MenuPlayer::tap(SceneObject* target) {
    auto* rt = target ? target->GetComponent<RectTransform>() : nullptr;
    if (!rt) {
        Log::warningf("autoplay: nothing to tap ({})", target ? target->name() : std::string("missing"));
        return;
    }
    Vec4 r = rt->screenRect();
    // The rectangle is x, y, width, height: (100, 200, 80, 40) is pressed at (140, 220). The point
    // is kept so the release lands exactly where the press did.
    pressAt_ = Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    InputFeed::pointerDown(pressAt_.x, pressAt_.y);
    pressPending_ = true;
}

// Sends the release owed from the previous tap. Update calls this before anything else, so a
// second press cannot go out while the first is still down.
bool MenuPlayer::tapping() {
    if (!pressPending_) return false;
    InputFeed::pointerUp(pressAt_.x, pressAt_.y);
    pressPending_ = false;
    return true;
}

WeaponCardTemplate* MenuPlayer::cardToBuy(WeaponSelectionMenu& menu, int& index) const {
    // The cheapest locked card first, in catalogue order among equals.
    WeaponCardTemplate* best = nullptr;
    for (size_t i = 0; i < menu.weapons.size(); ++i) {
        WeaponCardTemplate* c = menu.weapons[i].get();
        WeaponData* w = c ? c->weapon.get() : nullptr;
        if (!w || !c->IsLocked() || !buyable(*w)) continue;
        // The strict comparison keeps the earlier card on a tie: prices 3, 2, 2 choose index 1.
        // index is written only when a card is chosen.
        if (!best || w->price < best->weapon->price) {
            best = c;
            index = int(i);
        }
    }
    return best;
}

bool MenuPlayer::Update(bool idle, bool holding, int levelsCompleted, bool mayShop) {
    // Stored ahead of the early returns because answerPreview reads it later to choose between
    // unlocking and declining.
    mayShop_ = mayShop;
    if (tapping()) return true;
    GameManager* gm = GameManager::instance.get();
    if (!gm) return false;
    // A held stroke is let go before any tap.
    if (holding) return gm->_thmemeMenu || gm->_previewLevel || openWeaponMenu();
    // The theme menu interrupts whichever step is under way, shopping included; a preview, below,
    // starts only from None.
    if (gm->_thmemeMenu && step_ != Step::Theme) {
        enter(Step::Theme);
        themeTapped_ = false;
    }
    if (gm->_previewLevel && gm->previewMenu && gm->previewMenu->activeSelf() && step_ == Step::None) enter(Step::Preview);
    // Taken after the possible enter calls above, so a step that has just begun sees an age near
    // zero and not the age of the step before it.
    double inStep = Time::realtimeSinceStartup() - stepStart_;

    switch (step_) {
    case Step::None:
        if (gm->_previewLevel) return true;  // the demonstration plays by itself
        return idle && mayShop && visitShop(*gm, levelsCompleted);
    case Step::Shop:
        return pickCard(inStep);
    case Step::WaitAd:
        return waitForAd(inStep);
    case Step::Leave:
        if (inStep < kMenuSettle) return true;
        if (WeaponSelectionMenu* menu = openWeaponMenu()) tap(child(&menu->gameObject(), "Panel/CloseBtn"));
        enter(Step::Close);
        return true;
    case Step::Close:
        // Gives up after kGiveUp even if the menu is still open, so a missed close tap cannot hold
        // the bot here for good.
        if (!openWeaponMenu() || inStep > kGiveUp) enter(Step::None);
        return true;
    case Step::Theme:
        return acceptTheme(*gm, inStep);
    case Step::Preview:
    case Step::WaitPreviewAd:
        return answerPreview(*gm, inStep);
    }
    return false;
}

bool MenuPlayer::visitShop(GameManager& gm, int levelsCompleted) {
    // The first visit needs its own test: shoppedAt_ starts at -1, so after 2 levels the
    // difference is already 3. With both tests visits fall at 3 levels, then 6 at the earliest.
    if (adsNeverPay_ || levelsCompleted < kShopEveryLevels || levelsCompleted - shoppedAt_ < kShopEveryLevels ||
        !gm.mainMenu || !gm.mainMenu->activeSelf())
        return false;
    bool any = false;
    for (auto& t : gm.punchesVariations)
        if (auto* d = t.get() ? t.get()->GetComponent<WeaponData>() : nullptr) any = any || buyable(*d);
    if (!any) return false;
    // Noted before the tap, so a visit that fails to open the menu is not tried again until three
    // more levels are done.
    shoppedAt_ = levelsCompleted;
    tap(child(gm.mainMenu.get(), "WeaponsBtn"));
    enter(Step::Shop);
    return true;
}

bool MenuPlayer::pickCard(double inStep) {
    WeaponSelectionMenu* menu = openWeaponMenu();
    if (!menu) {
        if (inStep > kGiveUp) enter(Step::None);
        return true;
    }
    if (inStep < kMenuSettle) return true;
    int index = -1;
    WeaponCardTemplate* c = cardToBuy(*menu, index);
    if (!c || !c->playerButton) {
        tap(child(&menu->gameObject(), "Panel/CloseBtn"));
        enter(Step::Close);
        return true;
    }
    buying_ = index;
    // The count before the ad is the baseline for waitForAd, and the failure flag is cleared
    // before the tap so that an event raised by this request is not lost.
    watchedBefore_ = c->WatchedAds();
    adFailed_ = false;
    tap(&c->playerButton->gameObject());
    enter(Step::WaitAd);
    return true;
}

// Looks the card up again by index on each call, since the menu may have closed meanwhile; without
// a card the purchase is dropped.
bool MenuPlayer::waitForAd(double inStep) {
    WeaponSelectionMenu* menu = openWeaponMenu();
    WeaponCardTemplate* c =
        menu && buying_ >= 0 && size_t(buying_) < menu->weapons.size() ? menu->weapons[size_t(buying_)].get() : nullptr;
    if (!c) {
        enter(Step::None);
        return false;
    }
    if (c->WatchedAds() > watchedBefore_) {
        adFailures_ = 0;
        if (inStep < kMenuSettle) return true;
        if (c->IsLocked()) {
            enter(Step::Shop);  // one more ad for the same card
            return true;
        }
        // Unlocked: tap it to play with it, then leave the menu.
        if (c->playerButton) tap(&c->playerButton->gameObject());
        enter(Step::Leave);
        return true;
    }
    // Failures one to four return to Shop for another try; the fifth makes this test false and
    // falls through to the block that stops shopping. Waiting for kGiveUp first keeps the counter
    // from running up on successive frames.
    if (adFailed_ && inStep > kGiveUp && ++adFailures_ < kAdFailures) {
        enter(Step::Shop);  // no ad ready yet, or closed early: try again a little later
        return true;
    }
    if (inStep > kAdWait || adFailures_ >= kAdFailures) {
        Log::warningf("autoplay: no rewarded ad paid out ({} tries, {:.0f} s); the bot stops buying weapons",
                      adFailures_ + 1, inStep);
        adsNeverPay_ = true;
        tap(child(&menu->gameObject(), "Panel/CloseBtn"));
        enter(Step::Close);
    }
    return true;
}

bool MenuPlayer::acceptTheme(GameManager& gm, double inStep) {
    SceneObject* menuObj = gm._thmemeMenu.get();
    auto* menu = menuObj ? menuObj->GetComponent<ThemeSelectionMenu>() : nullptr;
    if (!menu || menuObj->isPendingDestroy()) {
        enter(Step::None);
        return false;
    }
    if (inStep < kThemeCelebrate) return true;
    // Accept the highlighted card (the theme just reached); a menu that
    // stays open after that is closed.
    if (!themeTapped_) {
        themeTapped_ = true;
        // The highlight sits directly under its card, so the card's button is searched from the
        // highlight's parent; without one the menu is closed instead.
        Transform* card = menu->currentSelectUI ? menu->currentSelectUI->transform().parent() : nullptr;
        Button* b = card ? card->gameObject().GetComponentInChildren<Button>() : nullptr;
        tap(b ? &b->gameObject() : child(menuObj, "Panel/CloseBtn"));
        return true;
    }
    // themeTapped_ stays true, so from here on the close button is tapped again each time 2 + 3 =
    // 5 seconds pass with the menu still open.
    if (inStep > kThemeCelebrate + kGiveUp) {
        tap(child(menuObj, "Panel/CloseBtn"));
        enter(Step::Theme);
    }
    return true;
}

bool MenuPlayer::answerPreview(GameManager& gm, double inStep) {
    if (!gm.previewMenu || !gm.previewMenu->activeSelf()) {
        // The menu can hide while the demonstration level still runs; the bot then stays busy.
        // After an answer was tapped, its hands are free at once.
        bool demo = step_ == Step::Preview && gm._previewLevel;
        enter(Step::None);
        return demo;
    }
    if (step_ == Step::Preview) {
        // Watch the demonstration, then take the weapon for an ad (or decline).
        if (inStep < kPreviewWatch) return true;
        // A run held to one weapon declines: unlocking would switch it.
        tap(child(gm.previewMenu.get(), adsNeverPay_ || !mayShop_ ? "NoThanksBtn" : "UnlockBtn"));
        enter(Step::WaitPreviewAd);
        return true;
    }
    // No outcome in 20 seconds counts as an ad that never pays: weapon buying ends too, and the
    // decline button is tapped again after each further wait.
    if (inStep > kAdWait) {
        adsNeverPay_ = true;
        tap(child(gm.previewMenu.get(), "NoThanksBtn"));
        enter(Step::WaitPreviewAd);
    }
    return true;
}
