#pragma once
#include "game/combat/Weapons.h"

namespace engine {
class Rigidbody;
}

// A prop that waits kinematic until hit, then flies off away from the
// player: 2000 N along +z for one physics step (a 10 kg crate leaves at
// 4 m/s).
class AltEnemy : public Weapons {
public:
    static void reflect(Reflector<AltEnemy>& r);
    void Awake() override;
    void Fire() override;

    Ref<Rigidbody> rb;  // internal: the own body
};
