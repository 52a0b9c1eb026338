/*
 * Forwards static physics calls to the PhysicsWorld of the current engine. The world is looked up
 * again on each call, so nothing is cached here and an engine must be current when one is made.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"

namespace engine {

PhysicsWorld& Physics::world() { return Engine::current().service<PhysicsWorld>(); }

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    return world().Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

// For callers that need just a yes or no: the hit is dropped, and triggers follow the world's
// UseGlobal default.
bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return world().Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
    return world().RaycastAll(origin, direction, maxDistance, layerMask, q);
}

Vec3 Physics::gravity() { return world().gravity(); }
void Physics::setGravity(const Vec3& g) { world().setGravity(g); }
// The world stores which layers collide, the opposite sense, so the flag is negated here and again
// when read back.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { world().setLayersCollide(a, b, !ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !world().layersCollide(a, b); }
uint64_t Physics::StateHash() { return world().StateHash(); }

}  // namespace engine
