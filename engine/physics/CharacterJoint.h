#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Rigidbody;
namespace detail {
class WorldImpl;
}

// A ball joint with a twist range and an elliptic swing cone, between the
// Rigidbody on this object and connectedBody (null: the joint holds the body
// to a fixed point in the world). The pose of the two bodies when the joint
// is made (first step, or when connectedBody changes) is its rest pose.
// Limits are in degrees about the joint frame: twist about `axis` from
// lowTwistLimit to highTwistLimit; swing1 about `swingAxis`; swing2 about
// axis x swingAxis. A limit below 3 degrees locks that axis.
// Changing the connected body makes a new constraint; disabling or
// destroying the component removes it (the bodies part).
class CharacterJoint : public Component {
public:
    static void reflect(Reflector<CharacterJoint>& r);

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(Rigidbody* body);
    Vec3 anchor() const { return anchor_; }  // this object's local space
    void setAnchor(const Vec3& a);
    Vec3 axis() const { return axis_; }
    void setAxis(const Vec3& a);
    Vec3 swingAxis() const { return swingAxis_; }
    void setSwingAxis(const Vec3& a);
    // When off, connectedAnchor (the connected body's local space, or world
    // space without one) is used instead of the point under anchor at rest.
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void setAutoConfigureConnectedAnchor(bool on);
    Vec3 connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(const Vec3& a);
    float lowTwistLimit() const { return lowTwistLimit_; }
    float highTwistLimit() const { return highTwistLimit_; }
    float swing1Limit() const { return swing1Limit_; }
    float swing2Limit() const { return swing2Limit_; }
    void setLowTwistLimit(float deg);
    void setHighTwistLimit(float deg);
    void setSwing1Limit(float deg);
    void setSwing2Limit(float deg);
    // Whether the two joined bodies collide with each other (off by default).
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool on);

    // Whether a constraint is in the world now.
    bool isConnected() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class detail::WorldImpl;
    void changed();

    Ref<Rigidbody> connectedBody_;
    Vec3 anchor_{0};
    Vec3 axis_{1, 0, 0};
    Vec3 swingAxis_{0, 1, 0};
    bool autoConfigureConnectedAnchor_ = true;
    Vec3 connectedAnchor_{0};
    float lowTwistLimit_ = -20;
    float highTwistLimit_ = 70;
    float swing1Limit_ = 40;
    float swing2Limit_ = 40;
    bool enableCollision_ = false;

    detail::WorldImpl* world_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine
