#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

namespace detail {
class WorldImpl;
}

// How AddForce changes velocity (dt = the fixed step, 0.02 s):
// Force: dv = F dt / m; Acceleration: dv = a dt; Impulse: dv = J / m;
// VelocityChange: dv as given. Applied at the next physics step.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
// Continuous detection sweeps fast dynamic bodies (projectiles) so they do
// not pass through thin limbs; it costs a sweep per moving step.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };
// Interpolate: rendering shows the body between its last two steps, so slow
// motion (time scale 0.2) does not stutter.
enum class RigidbodyInterpolation { None, Interpolate };

}  // namespace engine

KB_ENUM(engine::ForceMode, {engine::ForceMode::Force, "Force"}, {engine::ForceMode::Acceleration, "Acceleration"},
        {engine::ForceMode::Impulse, "Impulse"}, {engine::ForceMode::VelocityChange, "VelocityChange"});
KB_ENUM(engine::CollisionDetectionMode, {engine::CollisionDetectionMode::Discrete, "Discrete"},
        {engine::CollisionDetectionMode::Continuous, "Continuous"},
        {engine::CollisionDetectionMode::ContinuousDynamic, "ContinuousDynamic"},
        {engine::CollisionDetectionMode::ContinuousSpeculative, "ContinuousSpeculative"});
KB_ENUM(engine::RigidbodyInterpolation, {engine::RigidbodyInterpolation::None, "None"},
        {engine::RigidbodyInterpolation::Interpolate, "Interpolate"});

namespace engine {

// A rigid body on the object. Its shape is made of the colliders on its
// object and on children that have no body of their own. The physics world
// owns the simulation state; this component mirrors the settings. Setters
// take effect before the next step (a whole ragdoll switched in one frame
// changes in one batch); reads of velocity and pose come from the body.
//
// Poses: a kinematic body follows its transform before each step (its
// velocity is derived from the motion, so what it hits gets pushed); a
// dynamic body writes its world pose to the transform after each step;
// moving a dynamic body's transform teleports it (velocity kept).
class Rigidbody : public Component {
public:
    static void reflect(Reflector<Rigidbody>& r);

    float mass() const { return mass_; }
    void setMass(float kg);
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // Linear and angular drag per second: each step scales the velocity by
    // max(0, 1 - drag * dt). 0 and 0.05 by default.
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    // Local centre of mass (object space). Computed from the colliders unless
    // set here (or in content as a non-zero vector); ResetCenterOfMass returns
    // to the computed one.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
    void setCollisionDetectionMode(CollisionDetectionMode m);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void setInterpolation(RigidbodyInterpolation i);
    // Opt-in: OnCollisionEnter also for touches with kinematic bodies and
    // static colliders (only this side is told). The arm needs it.
    bool reportKinematicContacts() const { return reportKinematicContacts_; }
    void setReportKinematicContacts(bool on);

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // rad/s, world space
    void setAngularVelocity(const Vec3& w);
    // The object's world pose as the body has it.
    Vec3 position() const;
    Quat rotation() const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    // Kinematic bodies: where the next step moves them (same as setting the transform).
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class detail::WorldImpl;
    void changed(unsigned what);

    float mass_ = 1;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    Vec3 centerOfMass_{0};
    bool explicitCenterOfMass_ = false;
    CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::Discrete;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::Interpolate;
    bool reportKinematicContacts_ = false;

    detail::WorldImpl* world_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine
