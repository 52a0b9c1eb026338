#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;
namespace detail {
class WorldImpl;
}

enum class ColliderKind { Box, Sphere, Capsule };

// A collider's shape in its object's local space, before scaling.
struct ColliderShape {
    ColliderKind kind = ColliderKind::Box;
    Vec3 center{0};
    Vec3 size{1};        // box: full edge lengths
    float radius = 0.5f; // sphere, capsule
    float height = 2;    // capsule: total, caps included
    int direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    bool operator==(const ColliderShape&) const = default;
};

// Base of the colliders. A collider belongs to the nearest enabled
// Rigidbody on its object or its parents; without one it is static.
// Colliders scale with their transform (boxes non-uniformly; spheres by the
// largest axis; capsules by their axis and the larger other axis), also
// while the scale changes every frame. A trigger collider does not push:
// it raises OnTriggerEnter when another collider starts overlapping it.
// The enabled flag is the component's (setEnabled).
class Collider : public Component {
public:
    static void reflect(Reflector<Collider>& r);

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on);
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    // Surface: 0..1 friction (0.6 by default), bounciness 0..1.
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);

    // The body this collider is part of, or null.
    Rigidbody* attachedRigidbody() const;
    virtual ColliderShape shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void changed();

private:
    friend class detail::WorldImpl;
    Vec3 center_{0};
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0;

    detail::WorldImpl* world_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine
