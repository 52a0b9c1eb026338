/*
 * Awake stores the body, and Fire lets the base class handle the hit before releasing and pushing
 * it.
 */
#include "game/props/AltEnemy.h"

#include "engine/physics/Rigidbody.h"

void AltEnemy::reflect(Reflector<AltEnemy>& r) { r.base<Weapons>(); }

void AltEnemy::Awake() { rb = GetComponent<Rigidbody>(); }

void AltEnemy::Fire() {
    Weapons::Fire();
    Rigidbody* b = rb.get();
    if (!b) {
        Log::warningf("{}: AltEnemy without a Rigidbody cannot fly off", path());
        return;
    }
    // Must come before the push, as a kinematic body ignores forces.
    b->setIsKinematic(false);
    b->AddForce(Vec3(0, 0, 2000), ForceMode::Force);
}
