#pragma once
#include "engine/Prelude.h"
#include "game/combat/Weapons.h"

// A prop that answers the weapon in content: every hit (the arm's or a
// shot's) raises `onHit` with the hit's number, 1, 2, ..., counted round
// `cycle` when set (1, 2, 0, 1, ... for a cycle of 3), so a punched toy
// can step through its animations.
class HitEvent : public Weapons {
public:
    static void reflect(Reflector<HitEvent>& r);
    void Fire() override;

    int cycle = 0;  // 0: the plain count
    PersistentEvent<int> onHit;
    int hits = 0;  // internal: hits so far
};
