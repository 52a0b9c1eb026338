/*
 * Registers the joint with the engine's physics world while the component is enabled and passes
 * later edits on to it. OnEnable stores the world and the slot that addJoint returns; the setters
 * write their field, then call changed(), which names that slot to the world. Before OnEnable and
 * after OnDisable world_ is null, so an edit only stays in its field.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

void CharacterJoint::reflect(Reflector<CharacterJoint>& r) {
    r.field("connectedBody", &CharacterJoint::connectedBody_)
        .field("anchor", &CharacterJoint::anchor_)
        .field("axis", &CharacterJoint::axis_)
        .field("swingAxis", &CharacterJoint::swingAxis_)
        .field("autoConfigureConnectedAnchor", &CharacterJoint::autoConfigureConnectedAnchor_)
        .field("connectedAnchor", &CharacterJoint::connectedAnchor_)
        .field("lowTwistLimit", &CharacterJoint::lowTwistLimit_)
        .field("highTwistLimit", &CharacterJoint::highTwistLimit_)
        .field("swing1Limit", &CharacterJoint::swing1Limit_)
        .field("swing2Limit", &CharacterJoint::swing2Limit_)
        .field("enableCollision", &CharacterJoint::enableCollision_);
}

void CharacterJoint::OnEnable() {
    // A second enable without a disable between keeps the slot; adding again would overwrite its
    // number, and OnDisable could then no longer remove the first joint.
    if (world_) return;
    world_ = &engine().service<PhysicsWorld>().impl();
    slot_ = world_->addJoint(*this);
}

void CharacterJoint::OnDisable() {
    if (!world_) return;
    world_->removeJoint(slot_);
    world_ = nullptr;
    slot_ = -1;
}

// A disable may already have run; world_ is then null and this call does nothing, so a slot is
// removed only once.
void CharacterJoint::OnDestroy() { OnDisable(); }

void CharacterJoint::changed() {
    if (world_) world_->jointChanged(slot_);
}

void CharacterJoint::setConnectedBody(Rigidbody* body) {
    // Setting the same body again returns before changed(), unlike the setters below, which report
    // even an equal value.
    if (connectedBody_.get() == body) return;
    connectedBody_ = Ref<Rigidbody>(body);
    changed();
}

void CharacterJoint::setAnchor(const Vec3& a) {
    anchor_ = a;
    changed();
}
void CharacterJoint::setAxis(const Vec3& a) {
    axis_ = a;
    changed();
}
void CharacterJoint::setSwingAxis(const Vec3& a) {
    swingAxis_ = a;
    changed();
}
void CharacterJoint::setAutoConfigureConnectedAnchor(bool on) {
    autoConfigureConnectedAnchor_ = on;
    changed();
}
void CharacterJoint::setConnectedAnchor(const Vec3& a) {
    connectedAnchor_ = a;
    changed();
}
void CharacterJoint::setLowTwistLimit(float deg) {
    lowTwistLimit_ = deg;
    changed();
}
void CharacterJoint::setHighTwistLimit(float deg) {
    highTwistLimit_ = deg;
    changed();
}
void CharacterJoint::setSwing1Limit(float deg) {
    swing1Limit_ = deg;
    changed();
}
void CharacterJoint::setSwing2Limit(float deg) {
    swing2Limit_ = deg;
    changed();
}
void CharacterJoint::setEnableCollision(bool on) {
    enableCollision_ = on;
    changed();
}

bool CharacterJoint::isConnected() const { return world_ && world_->jointConnected(slot_); }

}  // namespace engine
