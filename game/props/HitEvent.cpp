/*
 * Counts the hit before raising the event, so listeners receive a number that includes it.
 */
#include "game/props/HitEvent.h"

void HitEvent::reflect(Reflector<HitEvent>& r) {
    r.base<Weapons>().field("cycle", &HitEvent::cycle).field("onHit", &HitEvent::onHit).field("hits", &HitEvent::hits);
}

void HitEvent::Fire() {
    Weapons::Fire();
    ++hits;
    // The test also keeps a zero cycle out of the modulo.
    onHit.Invoke(cycle > 0 ? hits % cycle : hits);
}
