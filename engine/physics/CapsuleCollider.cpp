/*
 * Keeps a capsule's radius, height and axis, reports a value that differs from the stored one
 * through changed(), and packs the current values into a ColliderShape.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

void CapsuleCollider::reflect(Reflector<CapsuleCollider>& r) {
    r.base<Collider>()
        .field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::setRadius(float r) {
    if (r == radius_) return;
    radius_ = r;
    changed();
}

void CapsuleCollider::setHeight(float h) {
    if (h == height_) return;
    height_ = h;
    changed();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::warningf("{}: capsule direction must be 0 (x), 1 (y) or 2 (z), got {}", path(), axis);
        return;
    }
    if (axis == direction_) return;
    direction_ = axis;
    changed();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderKind::Capsule;
    s.center = center();
    s.radius = radius_;
    s.height = height_;
    // reflect binds the field itself, not setDirection, so a value written that way skips the
    // range check: 5 becomes 2 here and -1 becomes 0.
    s.direction = std::clamp(direction_, 0, 2);
    return s;
}

}  // namespace engine
