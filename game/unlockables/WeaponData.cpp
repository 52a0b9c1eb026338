/*
 * Registers the fields of a weapon's catalogue record with the reflector; the record has no
 * behaviour of its own here.
 */
#include "game/unlockables/WeaponData.h"

#include "game/combat/ArmController.h"

void WeaponData::reflect(Reflector<WeaponData>& r) {
    r.field("weaponID", &WeaponData::weaponID)
        .field("previewObject", &WeaponData::previewObject)
        .field("priceUnit", &WeaponData::priceUnit)
        .field("price", &WeaponData::price)
        .field("controller", &WeaponData::controller);
}
