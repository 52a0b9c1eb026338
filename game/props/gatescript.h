#pragma once
#include "game/combat/Weapons.h"

// A gate that opens when anything enters its trigger or hits it: its own
// animator (disabled until then) plays the opening, and with `colliders`
// its box colliders switch off so the way is free.
class gatescript : public Weapons {
public:
    static void reflect(Reflector<gatescript>& r);
    void OnTriggerEnter(Collider& other) override;
    void Fire() override;

    bool colliders = true;
};
