/*
 * Answers ray queries against the Bullet world, hashes the state of its bodies and lists shapes
 * for debug drawing. raycast and raycastAll share castRay, which syncs pending transforms, sets up
 * a RayCallback and runs the test; the callback filters by layer and trigger and gathers hits as
 * fractions of the ray. fillHit then turns a collider slot into the public result. Syncing is held
 * back while a step is running.
 */
#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"

namespace engine::detail {

namespace {

// The running hash goes in and comes out, so calls can be chained over several blocks. Each byte
// is xored in before the multiply, which makes the order of the bytes matter.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

// ---------------------------------------------------------------------------
// Queries

struct WorldImpl::RayCallback final : btCollisionWorld::RayResultCallback {
    struct Hit {
        float fraction;
        int collider;
        btVector3 normal;
    };
    const WorldImpl* w;
    uint32_t mask;
    bool hitTriggers;
    bool all;
    std::vector<Hit> hits;
    std::function<int(const btCollisionObject*, int)> colliderOf;

    // Replaces Bullet's group and mask test, so the layer matrix plays no part in rays. A mask of
    // 4 accepts only layer 2.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* f = static_cast<const FilterInfo*>(o->getUserPointer());
        if (!f) return false;
        if (!((mask >> f->layer) & 1u)) return false;
        return hitTriggers || !f->trigger;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the child index in m_triangleIndex; -1 means there was
        // no part information.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        int c = colliderOf(r.m_collisionObject, child);
        // Returning the unchanged fraction ignores this hit without shortening the ray.
        if (c < 0) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        // The closest fraction is left alone here, so Bullet goes on reporting hits behind this
        // one.
        if (all) {
            hits.push_back({float(r.m_hitFraction), c, n});
            return m_closestHitFraction;
        }
        // Hits may arrive in any order: 0.6 followed by 0.25 keeps only 0.25, and the lowered
        // fraction lets Bullet skip whatever lies farther. On a tie the first one stays.
        if (hits.empty() || r.m_hitFraction < hits[0].fraction) {
            hits.assign(1, {float(r.m_hitFraction), c, n});
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

void WorldImpl::fillHit(RaycastHit& h, int collider, const btVector3& point, const btVector3& normal, float distance) const {
    auto& c = *colliders_[size_t(collider)];
    h.point = vec(point);
    // A zero normal stays zero, as normalizing it would divide by zero.
    h.normal = glm::length(vec(normal)) > 0 ? glm::normalize(vec(normal)) : Vec3(0);
    h.distance = distance;
    h.collider = Ref<Collider>(c.c);
    Rigidbody* rb = c.body >= 0 && bodies_[size_t(c.body)] ? bodies_[size_t(c.body)]->rb : nullptr;
    h.rigidbody = Ref<Rigidbody>(rb);
    // The transform is that of the body when there is one, which may be a different object from
    // the one holding the collider.
    h.transform = Ref<Transform>(rb ? &rb->transform() : &c.c->transform());
}

// True means only that the ray was cast; callers still have to look at cb.hits.
bool WorldImpl::castRay(const Vec3& origin, const Vec3& dir, float maxDistance, int mask, QueryTriggerInteraction q,
                        bool all, RayCallback& cb, btVector3& from, btVector3& to, float& dist) {
    if (settings_.autoSyncTransforms && !stepping_) sync();
    float len = glm::length(dir);
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(len > 0) || !(maxDistance > 0)) return false;
    Vec3 d = dir / len;
    // An infinite distance is cut to kMaxRay, which keeps the end point finite. Callers multiply
    // fractions by this clamped length, not by the one they were given.
    dist = std::min(maxDistance, kMaxRay);
    from = bt(origin);
    to = bt(origin + d * dist);
    cb.w = this;
    cb.mask = uint32_t(mask);
    cb.hitTriggers = q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && settings_.queriesHitTriggers);
    cb.all = all;
    cb.colliderOf = [this](const btCollisionObject* o, int child) { return colliderOf(o, child); };
    // Selects Bullet's GJK convex cast for convex shapes in place of its default sub-simplex one.
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world_->rayTest(from, to, cb);
    return true;
}

bool WorldImpl::raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance, int mask,
                        QueryTriggerInteraction q) {
    RayCallback cb;
    btVector3 from, to;
    float dist = 0;
    if (!castRay(origin, dir, maxDistance, mask, q, false, cb, from, to, dist)) return false;
    // On a miss the caller's hit is left untouched.
    if (cb.hits.empty()) return false;
    auto& h = cb.hits[0];
    // Both values come from the fraction: 0.25 of a 20 unit ray is a hit at distance 5.
    fillHit(hit, h.collider, from.lerp(to, h.fraction), h.normal, h.fraction * dist);
    return true;
}

std::vector<RaycastHit> WorldImpl::raycastAll(const Vec3& origin, const Vec3& dir, float maxDistance, int mask,
                                              QueryTriggerInteraction q) {
    std::vector<RaycastHit> out;
    RayCallback cb;
    btVector3 from, to;
    float dist = 0;
    if (!castRay(origin, dir, maxDistance, mask, q, true, cb, from, to, dist)) return out;
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [this](const RayCallback::Hit& a, const RayCallback::Hit& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        // Equal distances are ordered by collider id, so the result does not depend on the order
        // in which Bullet reported them.
        return colliders_[size_t(a.collider)]->id < colliders_[size_t(b.collider)]->id;
    });
    for (auto& h : cb.hits) {
        RaycastHit r;
        fillHit(r, h.collider, from.lerp(to, h.fraction), h.normal, h.fraction * dist);
        out.push_back(r);
    }
    return out;
}

// Does not sync first, so transform edits still waiting to be applied are not part of the hash.
uint64_t WorldImpl::stateHash() {
    std::vector<const BodyRec*> list;
    for (auto& b : bodies_)
        if (b && b->rb && b->inWorld) list.push_back(b.get());
    // Slots are reused, so their order depends on past removals; sorting by id takes that out of
    // the hash.
    std::sort(list.begin(), list.end(), [](const BodyRec* a, const BodyRec* b) { return a->id < b->id; });
    uint64_t h = 1469598103934665603ull;
    for (const BodyRec* b : list) {
        const btTransform& t = b->body->getWorldTransform();
        btQuaternion q = t.getRotation();
        // Position, rotation, linear and angular velocity as raw floats. The bits are hashed, so
        // even 0 and -0 give different results.
        float v[13] = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(), q.z(), q.w(),
                       b->body->getLinearVelocity().x(), b->body->getLinearVelocity().y(), b->body->getLinearVelocity().z(),
                       b->body->getAngularVelocity().x(), b->body->getAngularVelocity().y(), b->body->getAngularVelocity().z()};
        h = fnv(h, v, sizeof v);
    }
    return h;
}

std::vector<PhysicsDebugShape> WorldImpl::debugShapes() {
    if (!stepping_) sync();
    std::vector<PhysicsDebugShape> out;
    for (auto& cp : colliders_) {
        if (!cp || !cp->c || !cp->shape) continue;
        auto& c = *cp;
        PhysicsDebugShape d;
        d.kind = c.desc.kind;
        d.halfExtents = c.halfExtents;
        d.radius = c.radius;
        d.halfHeight = c.halfHeight;
        d.direction = std::clamp(c.desc.direction, 0, 2);
        btTransform pose;
        if (c.objectInWorld) {
            pose = c.object->getWorldTransform();
        } else if (c.body >= 0 && bodies_[size_t(c.body)] && bodies_[size_t(c.body)]->inWorld) {
            // A collider without an object in the world is part of its body's shape, so its pose
            // is the body's pose times its local offset. With neither in the world there is
            // nothing to place and it is skipped.
            pose = bodies_[size_t(c.body)]->body->getWorldTransform() * c.local;
        } else {
            continue;
        }
        btScalar m[16];
        // Fills the 16 values column by column, the layout glm::make_mat4 reads.
        pose.getOpenGLMatrix(m);
        d.pose = glm::make_mat4(m);
        // The trigger test comes first, so a trigger on a body is shown as a trigger whatever the
        // body is doing.
        if (c.trigger) d.state = PhysicsDebugShape::State::Trigger;
        else if (c.body < 0) d.state = PhysicsDebugShape::State::Static;
        else {
            auto& b = *bodies_[size_t(c.body)];
            // Kinematic is tested before activity, so a resting kinematic body is never shown as
            // sleeping.
            d.state = b.kind == Kind::Kinematic ? PhysicsDebugShape::State::Kinematic
                      : b.body->isActive()      ? PhysicsDebugShape::State::Dynamic
                                                : PhysicsDebugShape::State::Sleeping;
        }
        out.push_back(d);
    }
    return out;
}

}  // namespace engine::detail
