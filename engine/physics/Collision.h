#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/ContactPoint.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// What OnCollisionEnter receives: the other side of a pair that started
// touching in the last physics step.
struct Collision {
    Ref<Collider> collider;        // the other collider
    Ref<Rigidbody> rigidbody;      // its body, null for a static collider
    Ref<SceneObject> gameObject;   // the other body's object, else the other collider's object
    Ref<Transform> transform;      // that object's transform
    Ref<Collider> thisCollider;    // this side's collider of the pair
    // Velocity of the other side relative to this one at the first contact
    // point, taken before the step resolved the impact (m/s).
    Vec3 relativeVelocity{0};
    std::vector<ContactPoint> contacts;
    int contactCount() const { return int(contacts.size()); }
};

}  // namespace engine
