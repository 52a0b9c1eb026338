#include "game/combat/TimeToLive.h"

void TimeToLive::reflect(Reflector<TimeToLive>& r) {
    r.field("LifeTime", &TimeToLive::LifeTime).method("DestroyGO", &TimeToLive::DestroyGO);
}

// Start runs once, when the component is first enabled: a projectile held by
// its spawner keeps this disabled, so its lifetime starts at launch.
void TimeToLive::Start() { Invoke(&TimeToLive::DestroyGO, LifeTime); }

void TimeToLive::DestroyGO() { Destroy(&gameObject()); }
