/*
 * Forwards the public physics interface to a WorldImpl that this object owns for its whole life.
 * Queries, settings and stepping all act on that one instance, so a change made here is seen by
 * components that reached it through impl(). No results are cached on this side.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/WorldImpl.h"

namespace engine {

// impl_ is still empty while WorldImpl is being constructed, so its constructor must not call back
// through the PhysicsWorld reference.
PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<detail::WorldImpl>(engine, *this)) {}
// Defined here because unique_ptr needs the complete WorldImpl type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings(); }
Vec3 PhysicsWorld::gravity() const { return impl_->gravity(); }
void PhysicsWorld::setGravity(const Vec3& g) { impl_->setGravity(g); }
bool PhysicsWorld::layersCollide(int a, int b) const { return impl_->layersCollide(a, b); }
void PhysicsWorld::setLayersCollide(int a, int b, bool collide) { impl_->setLayersCollide(a, b, collide); }

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers) {
    return impl_->raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) {
    return impl_->raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

uint64_t PhysicsWorld::StateHash() { return impl_->stateHash(); }
std::vector<PhysicsDebugShape> PhysicsWorld::DebugShapes() { return impl_->debugShapes(); }
WorldCensus PhysicsWorld::census() { return impl_->census(); }
long PhysicsWorld::stepCount() const { return impl_->steps(); }
int PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
void PhysicsWorld::Step() { impl_->step(); }

}  // namespace engine
