#pragma once
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Collider;

// One point of a touching pair, seen from the side that receives the call.
struct ContactPoint {
    Vec3 point{0};          // world position, on the other collider's surface
    Vec3 normal{0, 1, 0};   // world normal pointing from the other collider toward this one
    float separation = 0;   // <= 0: penetration depth, metres
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

}  // namespace engine
