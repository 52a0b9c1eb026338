/*
 * Passes the hit to the base class, then switches the explosion on.
 */
#include "game/props/Bomb.h"

void Bomb::reflect(Reflector<Bomb>& r) { r.base<Weapons>().field("explosionObj", &Bomb::explosionObj); }

void Bomb::Fire() {
    Weapons::Fire();
    if (SceneObject* e = explosionObj.get()) e->SetActive(true);
}
