#pragma once
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

// One collider as the physics world sees it, for a wireframe overlay.
struct PhysicsDebugShape {
    enum class State { Static, Kinematic, Dynamic, Sleeping, Trigger };
    ColliderKind kind = ColliderKind::Box;
    Mat4 pose{1};           // world rotation and translation of the shape's centre (no scale)
    Vec3 halfExtents{0.5f}; // box, scaled
    float radius = 0.5f;    // sphere, capsule (scaled)
    float halfHeight = 0;   // capsule: half the distance between the cap centres
    int direction = 1;      // capsule axis
    State state = State::Static;
};

}  // namespace engine
