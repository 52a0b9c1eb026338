/*
 * Mirrors a body's settings in the component and passes changes to the physics world. OnEnable
 * obtains a slot, and velocity, force and sleep calls use it until OnDisable returns it. Setters
 * store the value first and then flag what kind of change it was, so the world can tell a full
 * rebuild from a gravity, filter or sweep change. Without a world, settings are still stored, but
 * velocities read as zero and forces are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

void Rigidbody::reflect(Reflector<Rigidbody>& r) {
    // Mass is registered with its setter, so the positive check there also covers reflected
    // writes.
    r.field("mass", &Rigidbody::mass_, &Rigidbody::setMass)
        .range(1e-4, 1e6)
        .unit("kg")
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("drag", &Rigidbody::drag_)
        .field("angularDrag", &Rigidbody::angularDrag_)
        .field("centerOfMass", &Rigidbody::centerOfMass_)
        .field("collisionDetectionMode", &Rigidbody::collisionDetectionMode_)
        .field("interpolation", &Rigidbody::interpolation_)
        .field("reportKinematicContacts", &Rigidbody::reportKinematicContacts_)
        .method("WakeUp", &Rigidbody::WakeUp)
        .method("Sleep", &Rigidbody::Sleep);
}

void Rigidbody::OnEnable() {
    if (world_) return;
    world_ = &engine().service<PhysicsWorld>().impl();
    slot_ = world_->addBody(*this);
}

void Rigidbody::OnDisable() {
    if (!world_) return;
    // The world needs the slot to find the body, so it is cleared only afterwards.
    world_->removeBody(slot_);
    world_ = nullptr;
    slot_ = -1;
}

void Rigidbody::OnDestroy() { OnDisable(); }

void Rigidbody::changed(unsigned what) {
    if (world_) world_->bodyChanged(slot_, what);
}

void Rigidbody::setMass(float kg) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(kg > 0)) {
        Log::warningf("{}: Rigidbody mass must be positive, got {}; kept {}", path(), kg, mass_);
        return;
    }
    if (kg == mass_) return;
    mass_ = kg;
    changed(detail::kRebuild);
}

void Rigidbody::setIsKinematic(bool on) {
    if (on == isKinematic_) return;
    isKinematic_ = on;
    changed(detail::kRebuild);
}

void Rigidbody::setUseGravity(bool on) {
    if (on == useGravity_) return;
    useGravity_ = on;
    changed(detail::kGravity);
}

// Negative drag becomes 0, as it would speed the body up: -0.5 at a 0.02 s step would scale
// velocity by 1.01. No change is flagged for either drag.
void Rigidbody::setDrag(float perSecond) { drag_ = perSecond < 0 ? 0 : perSecond; }
void Rigidbody::setAngularDrag(float perSecond) { angularDrag_ = perSecond < 0 ? 0 : perSecond; }

Vec3 Rigidbody::centerOfMass() const {
    // Without a world nothing has been computed from colliders, so this gives the stored vector,
    // which is zero after ResetCenterOfMass.
    if (!world_) return centerOfMass_;
    return world_->centerOfMass(slot_);
}

void Rigidbody::setCenterOfMass(const Vec3& local) {
    centerOfMass_ = local;
    // The flag tells a deliberate zero from an unset centre, which is why there is no early return
    // for an equal value.
    explicitCenterOfMass_ = true;
    changed(detail::kRebuild);
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMass_ = Vec3(0);
    explicitCenterOfMass_ = false;
    changed(detail::kRebuild);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    Vec3 local = centerOfMass();
    // Only rotation and translation apply, not scale. At (1, 0, 0), turned 90 degrees about y, a
    // local (0, 0, 1) gives (2, 0, 0).
    return transform().position() + transform().rotation() * local;
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode m) {
    if (m == collisionDetectionMode_) return;
    collisionDetectionMode_ = m;
    changed(detail::kCcd);
}

void Rigidbody::setInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }

void Rigidbody::setReportKinematicContacts(bool on) {
    if (on == reportKinematicContacts_) return;
    reportKinematicContacts_ = on;
    changed(detail::kFilter);
}

Vec3 Rigidbody::velocity() const { return world_ ? world_->velocity(slot_) : Vec3(0); }
void Rigidbody::setVelocity(const Vec3& v) {
    if (world_) world_->setVelocity(slot_, v);
}
Vec3 Rigidbody::angularVelocity() const { return world_ ? world_->angularVelocity(slot_) : Vec3(0); }
void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (world_) world_->setAngularVelocity(slot_, w);
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    // Tests the component's own flag, so forces stop as soon as setIsKinematic(true) returns, even
    // if the body is rebuilt later.
    if (!world_ || isKinematic_) return;
    world_->addForce(slot_, force, int(mode));
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) { AddForce(transform().rotation() * force, mode); }

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!world_ || isKinematic_) return;
    world_->addTorque(slot_, torque, int(mode));
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!world_ || isKinematic_) return;
    world_->addForce(slot_, force, int(mode));
    // A force off the centre of mass also turns the body by r x F. A force (0, 0, 10) applied 1 m
    // along +x from the centre adds torque (0, -10, 0); applied at the centre it adds none.
    world_->addTorque(slot_, glm::cross(worldPoint - worldCenterOfMass(), force), int(mode));
}

// Both write the transform at once, so position() and rotation() return the new pose before the
// next step.
void Rigidbody::MovePosition(const Vec3& p) { transform().setPosition(p); }
void Rigidbody::MoveRotation(const Quat& q) { transform().setRotation(q); }

// A body without a world reports awake.
bool Rigidbody::IsSleeping() const { return world_ && world_->isSleeping(slot_); }
void Rigidbody::Sleep() {
    if (world_) world_->sleep(slot_);
}
void Rigidbody::WakeUp() {
    if (world_) world_->wakeUp(slot_);
}

}  // namespace engine
