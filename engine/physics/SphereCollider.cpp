/*
 * Holds a sphere's radius and describes it as a ColliderShape.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

void SphereCollider::reflect(Reflector<SphereCollider>& r) { r.base<Collider>().field("radius", &SphereCollider::radius_); }

void SphereCollider::setRadius(float r) {
    if (r == radius_) return;
    radius_ = r;
    changed();
}

ColliderShape SphereCollider::shape() const {
    // Size, height and direction keep their defaults, since a sphere uses none of them.
    ColliderShape s;
    s.kind = ColliderKind::Sphere;
    s.center = center();
    s.radius = radius_;
    return s;
}

}  // namespace engine
