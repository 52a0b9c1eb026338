/*
 * Keeps one weapon card's lock overlays, saved unlock key and ad counter in step. The weapon
 * reference must be set first, since it supplies the preference keys and the price.
 */
#include "game/unlockables/WeaponCardTemplate.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/SavedKeys.h"
#include "game/unlockables/WeaponData.h"

void WeaponCardTemplate::reflect(Reflector<WeaponCardTemplate>& r) {
    r.field("weapon", &WeaponCardTemplate::weapon)
        .field("displayImage", &WeaponCardTemplate::displayImage)
        .field("playerButton", &WeaponCardTemplate::playerButton)
        .field("lockImage", &WeaponCardTemplate::lockImage)
        .field("adText", &WeaponCardTemplate::adText)
        .field("isLocked", &WeaponCardTemplate::isLocked);
}

void WeaponCardTemplate::ManageLock(bool value) {
    isLocked = value;
    for (auto& o : lockImage)
        if (o) o->SetActive(value);
    // The saved value is the reverse of the flag, so a key never written, read with default 0,
    // counts as locked.
    if (WeaponData* w = weapon.get()) PreferenceStore::SetInt(w->weaponID, value ? 0 : 1);
    else Log::errorf("{}: card without a weapon; lock state not saved", path());
}

int WeaponCardTemplate::WatchedAds() const {
    WeaponData* w = weapon.get();
    return w ? PreferenceStore::GetInt(SavedKeys::WatchedAdKey(w->weaponID), 0) : 0;
}

// The caller passes the count, so 2 just saved against a price of 3 shows as "2/3" without another
// read.
void WeaponCardTemplate::ShowCount(int watched) {
    WeaponData* w = weapon.get();
    if (adText && w) adText->setText(std::to_string(watched) + "/" + std::to_string(w->price));
}
