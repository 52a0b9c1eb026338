#pragma once
#include <string>

#include "engine/Prelude.h"
#include "game/unlockables/PriceUnit.h"

class ArmController;

// Catalogue record on the root of each weapon template.
class WeaponData : public Component {
public:
    static void reflect(Reflector<WeaponData>& r);

    std::string weaponID;          // unique; also its unlock key in the preference store
    TemplateRef previewObject;     // display model of the weapon menu
    PriceUnit priceUnit = PriceUnit::Ads;
    int price = 0;                 // rewarded ads needed when priceUnit is Ads
    Ref<ArmController> controller; // the weapon's arm
};
