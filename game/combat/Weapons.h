#pragma once
#include "engine/Prelude.h"

// Base of every level prop that reacts to being hit by the arm or by a
// projectile (bombs, gates, target props). The hitter finds it on the
// touched object and calls Fire(); the base does nothing.
class Weapons : public Component {
public:
    static void reflect(Reflector<Weapons>& r);

    virtual void Fire() {}
};
