/*
 * Freezes the object's body at Start and schedules the release as a delayed call; the two steps
 * share only the stored body reference.
 */
#include "game/props/ActivateRigidbody.h"

#include "engine/physics/Rigidbody.h"

void ActivateRigidbody::reflect(Reflector<ActivateRigidbody>& r) {
    r.field("delay", &ActivateRigidbody::delay).method("EnableRigidbody", &ActivateRigidbody::EnableRigidbody);
}

void ActivateRigidbody::Start() {
    rb = GetComponent<Rigidbody>();
    if (!rb) {
        Log::warningf("{}: ActivateRigidbody without a Rigidbody", path());
        return;
    }
    rb->setIsKinematic(true);
    Invoke(&ActivateRigidbody::EnableRigidbody, delay);
}

void ActivateRigidbody::EnableRigidbody() {
    // Fetched afresh, since the body may have gone during the delay.
    if (Rigidbody* b = rb.get()) b->setIsKinematic(false);
}
