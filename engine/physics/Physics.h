/*
 * Declares static ray casts and world settings for game code, with defaults that make the short
 * calls useful. The overloads taking a ray object unpack it into origin and direction and then
 * call the vector versions, which go on to the current engine's world.
 */
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

// Queries on the current engine's physics world, as static calls the game
// makes without holding the world.
class Physics {
public:
    // All 32 bits set, so this mask also includes layer 2, which the default mask leaves out.
    static constexpr int AllLayers = ~0;
    // 1 << 2 is 4, and its complement has every bit set except bit 2.
    static constexpr int DefaultRaycastLayers = ~(1 << 2);  // layer 2: "Ignore Raycast"
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // The third argument is a distance here but a RaycastHit in the overload above, so its type
    // picks the overload.
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    // Any ray type with origin and direction (the camera's Ray).
    template <class R>
        requires requires(const R& r) { r.origin; r.direction; }
    // The constraint admits types that have both members; the explicit Vec3 conversions let a ray
    // use another vector type, provided Vec3 can be built from it.
    static bool Raycast(const R& ray, RaycastHit& hit, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return Raycast(Vec3(ray.origin), Vec3(ray.direction), hit, maxDistance, layerMask, q);
    }
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    template <class R>
        requires requires(const R& r) { r.origin; r.direction; }
    // Takes no trigger argument, so UseGlobal applies; call the vector overload to choose
    // otherwise.
    static std::vector<RaycastHit> RaycastAll(const R& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers) {
        return RaycastAll(Vec3(ray.origin), Vec3(ray.direction), maxDistance, layerMask);
    }

    static Vec3 gravity();
    static void setGravity(const Vec3& g);
    // Calling it with two layers turns their collisions off; pass false to turn them on again.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    static uint64_t StateHash();
    static PhysicsWorld& world();
};

}  // namespace engine
