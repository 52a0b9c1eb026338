/*
 * Passes the fist's solid contacts and trigger entries to ArmController::HandleHit, and does
 * nothing while no arm is set.
 */
#include "game/combat/PunchCollider.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/ArmController.h"

void PunchCollider::reflect(Reflector<PunchCollider>& r) {
    r.field("armController", &PunchCollider::armController);
}

void PunchCollider::OnCollisionEnter(const Collision& c) {
    ArmController* arm = armController.get();
    SceneObject* other = c.gameObject.get();
    if (!arm || !other) return;
    // Only the first contact point is handed on; front() must not be called on an empty list.
    if (c.contacts.empty()) arm->HandleHit(*other);
    else arm->HandleHit(*other, &c.contacts.front().point);
}

void PunchCollider::OnTriggerEnter(Collider& other) {
    ArmController* arm = armController.get();
    if (!arm || other.isTrigger()) return;
    Rigidbody* body = other.attachedRigidbody();
    // Prefers the rigidbody's object, so a child collider counts as the body it belongs to.
    arm->HandleHit(body ? body->gameObject() : other.gameObject());
}
