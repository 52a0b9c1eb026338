#pragma once
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;          // from the ray origin, metres
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;    // the collider's body, null when static
    Ref<Transform> transform;    // the body's transform, else the collider's
};

}  // namespace engine
