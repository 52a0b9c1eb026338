/*
 * Holds a box's edge lengths, reports a size that really differs through changed(), and packs size
 * and centre into a ColliderShape.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::reflect(Reflector<BoxCollider>& r) { r.base<Collider>().field("size", &BoxCollider::size_); }

void BoxCollider::setSize(const Vec3& s) {
    if (s == size_) return;
    size_ = s;
    changed();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderKind::Box;
    s.center = center();
    s.size = size_;
    return s;
}

}  // namespace engine
