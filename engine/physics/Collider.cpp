/*
 * Keeps a collider's settings and tells the physics world when they change. OnEnable registers the
 * collider and stores the slot that later calls pass back; OnDisable gives it up. Setters store
 * first, then call changed().
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

void Collider::reflect(Reflector<Collider>& r) {
    r.field("center", &Collider::center_)
        .field("isTrigger", &Collider::isTrigger_)
        .field("friction", &Collider::friction_)
        .field("bounciness", &Collider::bounciness_);
}

void Collider::OnEnable() {
    if (world_) return;
    world_ = &engine().service<PhysicsWorld>().impl();
    slot_ = world_->addCollider(*this);
}

void Collider::OnDisable() {
    // Makes a repeated call harmless, such as OnDestroy after OnDisable. The slot must go back
    // before it is reset to -1.
    if (!world_) return;
    world_->removeCollider(slot_);
    world_ = nullptr;
    slot_ = -1;
}

void Collider::OnDestroy() { OnDisable(); }

void Collider::changed() {
    // While disabled there is no slot to report; the new value just stays in the member.
    if (world_) world_->colliderChanged(slot_);
}

void Collider::setIsTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    changed();
}

void Collider::setCenter(const Vec3& c) {
    if (c == center_) return;
    center_ = c;
    changed();
}

void Collider::setFriction(float f) {
    friction_ = f;
    changed();
}

void Collider::setBounciness(float b) {
    bounciness_ = b;
    changed();
}

Rigidbody* Collider::attachedRigidbody() const { return world_ ? world_->attachedBody(slot_) : nullptr; }

}  // namespace engine
