/*
 * Waits for a weapon to enter the trigger, then releases the bodies below the gate once.
 */
#include "game/props/Gate.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/props/LevelProps.h"

void Gate::reflect(Reflector<Gate>& r) {
    r.field("otherGate", &Gate::otherGate)
        .field("SpriteContainer", &Gate::SpriteContainer)
        .field("child", &Gate::child)
        .field("_hasBeenUsed", &Gate::_hasBeenUsed);
}

void Gate::OnTriggerEnter(Collider& other) {
    if (!LevelProps::OnWeaponLayer(other.gameObject())) return;
    Log::info("collider name " + other.gameObject().name());
    // Makes the drop happen once: with the trigger off, further weapon parts do not set it off
    // again.
    if (Collider* own = GetComponent<Collider>()) own->setEnabled(false);
    // The search takes in inactive objects too, so hidden pieces are already set to fall when
    // shown.
    if (SceneObject* c = child.get())
        for (Rigidbody* rb : c->GetComponentsInChildren<Rigidbody>(true)) {
            if (rb->isKinematic()) rb->setIsKinematic(false);
            rb->setUseGravity(true);
        }
    // Only gravity is switched on here; a kinematic container stays kinematic.
    if (SceneObject* s = SpriteContainer.get())
        if (Rigidbody* rb = s->GetComponent<Rigidbody>()) rb->setUseGravity(true);
}
