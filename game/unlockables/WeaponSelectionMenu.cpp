/*
 * Runs the weapon menu from set-up to closing. Start ties cards to the catalogue, restores locks
 * and counters, then selects the saved card through the same SelectWeapon that a tap uses. An
 * unlocked card is shown and saved at once; a locked one priced in ads registers this menu for the
 * reward and asks for an ad. Each payout comes back through _UnlockWeapon, which counts it for the
 * card in _weaponIndex and selects that card once its price is met.
 */
#include "game/unlockables/WeaponSelectionMenu.h"

#include <exception>
#include <stdexcept>

#include "ads/AdController.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameEvents.h"
#include "game/flow/SavedKeys.h"
#include "game/unlockables/SelectionFrame.h"
#include "game/unlockables/WeaponCardTemplate.h"
#include "game/unlockables/WeaponData.h"
#include "sdk/analytics/CrashReporter.h"

void WeaponSelectionMenu::reflect(Reflector<WeaponSelectionMenu>& r) {
    r.field("weapons", &WeaponSelectionMenu::weapons)
        .field("weaponPosition", &WeaponSelectionMenu::weaponPosition)
        .field("currentSelectedWeapon", &WeaponSelectionMenu::currentSelectedWeapon)
        .field("currentSelectUI", &WeaponSelectionMenu::currentSelectUI)
        .field("_weaponIndex", &WeaponSelectionMenu::_weaponIndex)
        .method("SelectWeapon", &WeaponSelectionMenu::SelectWeapon)
        .method("_UnlockWeapon", &WeaponSelectionMenu::_UnlockWeapon)
        .method("CloseBtn", &WeaponSelectionMenu::CloseBtn);
}

WeaponCardTemplate* WeaponSelectionMenu::card(int index) const {
    if (index < 0 || size_t(index) >= weapons.size()) return nullptr;
    return weapons[size_t(index)].get();
}

void WeaponSelectionMenu::Start() {
    if (!catalogue.empty() && catalogue.size() != weapons.size())
        Log::warningf("{}: {} cards for a catalogue of {} weapons", path(), weapons.size(), catalogue.size());
    for (size_t i = 0; i < weapons.size(); ++i) {
        WeaponCardTemplate* c = weapons[i].get();
        if (!c) continue;
        // Card i shows catalogue entry i.
        if (i < catalogue.size())
            if (SceneObject* t = catalogue[i].get()) c->weapon = t->GetComponent<WeaponData>();
        WeaponData* w = c->weapon.get();
        if (!w) {
            Log::errorf("{}: card {} has no weapon", path(), i);
            continue;
        }
        // The weapon's display model on the card's picture.
        if (w->previewObject && c->displayImage) Instantiate(*w->previewObject.get(), &c->displayImage->transform());
        // Writes back the state it has just read, so the effect is to bring isLocked and the
        // overlays into line with the save.
        c->ManageLock(PreferenceStore::GetInt(w->weaponID, 0) == 0);
        c->ShowCount(c->WatchedAds());
    }
    // The first weapon is always free.
    if (WeaponCardTemplate* first = card(0)) first->ManageLock(false);
    // Must follow the freeing of card 0: with nothing saved the index defaults to 0, and a card
    // still locked would not be selected.
    SelectWeapon(PreferenceStore::GetInt(SavedKeys::currentWeaponIndex, 0));
}

void WeaponSelectionMenu::SelectWeapon(int weaponIndex) {
    // Recorded before the lock check, because _UnlockWeapon later reads it to know which card the
    // ad counts for.
    _weaponIndex = weaponIndex;
    WeaponCardTemplate* c = card(weaponIndex);
    WeaponData* w = c ? c->weapon.get() : nullptr;
    if (!w) {
        Log::warningf("{}: no card {} to select", path(), weaponIndex);
        return;
    }
    if (!c->IsLocked()) {
        if (currentSelectedWeapon) Destroy(currentSelectedWeapon.get());
        currentSelectedWeapon.reset();
        if (w->previewObject && weaponPosition) {
            SceneObject* model = Instantiate(*w->previewObject.get(), weaponPosition.get());
            if (model) {
                // A model without a RectTransform is centred on weaponPosition; one that has it
                // keeps its own layout position.
                if (!model->GetComponent<RectTransform>()) model->transform().setLocalPosition(Vec3(0));
                currentSelectedWeapon = model;
            }
        }
        if (Transform* frame = currentSelectUI.get()) SelectionFrame::MoveOnto(*frame, c->transform());
        PreferenceStore::SetInt(SavedKeys::currentWeaponIndex, weaponIndex);
        return;
    }
    if (w->priceUnit == PriceUnit::Ads && c->WatchedAds() < w->price) {
        // The reward target is set before the ad is requested, so a payout finds this menu
        // waiting.
        PluginCallbackManager::reward = &PluginCallbackManager::UnlockWeapon;
        PluginCallbackManager::extraScripts = Ref<Object>(this);
        Log::info("WatchAd");
        if (debugUnlocks) _UnlockWeapon();
        else if (AdController* ac = AdController::instance.get()) ac->ShowAd(AdController::AdType::REWARDED);
    }
    // Other locked cards (coins, level number, not available) cannot be bought here.
}

// Standard exceptions end here as non-fatal reports, so a missing card does not throw into
// whatever delivered the reward.
void WeaponSelectionMenu::_UnlockWeapon() {
    try {
        UnlockWeaponGuarded();
    } catch (const std::exception& ex) {
        CrashReporter::current().recordNonFatal(std::string("_UnlockWeapon: ") + ex.what());
    }
}

void WeaponSelectionMenu::UnlockWeaponGuarded() {
    WeaponCardTemplate* c = card(_weaponIndex);
    WeaponData* w = c ? c->weapon.get() : nullptr;
    if (!w) throw std::out_of_range("no weapon card " + std::to_string(_weaponIndex));
    std::string key = SavedKeys::WatchedAdKey(w->weaponID);
    // With a price of 3 and 2 ads saved, this one makes 3: the count is stored and shown, then the
    // test below unlocks the card.
    int watched = PreferenceStore::GetInt(key, 0) + 1;
    PreferenceStore::SetInt(key, watched);
    c->ShowCount(watched);
    if (watched >= w->price) {
        c->ManageLock(false);
        // The lock has to be off by now, as SelectWeapon shows and saves only unlocked cards.
        SelectWeapon(_weaponIndex);
        GameEvents::Send("Weapon", {AnalyticsParameter("Unlocked", w->weaponID)});
    }
}

void WeaponSelectionMenu::CloseBtn() {
    // Raised first, so listeners are told while the menu still exists.
    closed.raise();
    Time::setTimeScale(1.f);
    Destroy(&gameObject());
}
