#pragma once
#include "game/combat/Weapons.h"

// A prop that blows up when hit: Fire shows the explosion object (its
// blast, burst and bang are content). A bomb strapped to an opponent is
// never fired: the hitter finds the opponent first.
class Bomb : public Weapons {
public:
    static void reflect(Reflector<Bomb>& r);
    void Fire() override;

    Ref<SceneObject> explosionObj;
};
