#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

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

// ---------------------------------------------------------------------------
// Sync: settings, membership and transforms into Bullet

void WorldImpl::computeOrder() {
    order_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i] && bodies_[i]->rb) {
            int d = 0;
            for (Transform* t = bodies_[i]->tr->parent(); t; t = t->parent()) ++d;
            bodies_[i]->depth = d;
            order_.push_back(int(i));
        }
    std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) {
        auto& x = *bodies_[size_t(a)];
        auto& y = *bodies_[size_t(b)];
        return x.depth != y.depth ? x.depth < y.depth : x.id < y.id;
    });
    orderDirty_ = false;
}

void WorldImpl::sync() {
    syncBodies();
    flushAabbs(false);
}

// A moved body's AABB is left to the step, which recomputes it for every
// active body anyway; rays cast before that, and sleeping bodies, get it here.
void WorldImpl::flushAabbs(bool onlyInactive) {
    for (int slot : staleAabbs_) {
        auto& b = bodies_[size_t(slot)];
        if (b && b->rb && b->inWorld && (!onlyInactive || !b->body->isActive())) world_->updateSingleAabb(b->body.get());
    }
    staleAabbs_.clear();
}

void WorldImpl::syncBodies() {
    applySceneSettings(false);
    if (structureDirty_) {
        structureDirty_ = false;
        // Constraints leave before their bodies.
        removeLeftJoints();
        removeLeftBodies();
        removeLeftColliders();
    }
    if (reattach_) resolveAttachments();
    if (orderDirty_) computeOrder();
    // Bodies enter Bullet in creation order (solver and broadphase order follow it).
    for (size_t s = 0; bodiesDirty_ && s < bodies_.size(); ++s) {
        if (!bodies_[s] || !bodies_[s]->rb) continue;
        int slot = int(s);
        auto& b = *bodies_[s];
        if (b.dirty & kRebuild || !b.inWorld) {
            rebuildBody(b, slot);
            continue;
        }
        if (b.dirty) applyBodyChanges(b);
    }
    bodiesDirty_ = false;
    followTransforms();
    if (jointsDirty_) syncJoints();
}

// Joints whose component left, and constraints whose bodies left.
void WorldImpl::removeLeftJoints() {
    for (size_t i = 0; i < joints_.size(); ++i) {
        auto& j = joints_[i];
        if (j && !j->j) {
            dropConstraint(*j);
            j.reset();
            freeJoints_.push_back(int(i));
        }
    }
    for (auto& j : joints_) {
        if (!j || !j->c) continue;
        bool gone = !bodies_[size_t(j->own)] || !bodies_[size_t(j->own)]->rb ||
                    (j->other >= 0 && (!bodies_[size_t(j->other)] || !bodies_[size_t(j->other)]->rb));
        if (gone) dropConstraint(*j);
    }
}

// Bodies whose component left: out of Bullet, their colliders looking for a new owner.
void WorldImpl::removeLeftBodies() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        auto& b = bodies_[i];
        if (!b || b->rb) continue;
        if (b->inWorld) world_->removeRigidBody(b->body.get());
        for (int ci : b->solids)
            if (colliders_[size_t(ci)]) colliders_[size_t(ci)]->attachDirty = true;
        for (int ci : b->triggers)
            if (colliders_[size_t(ci)]) {
                colliders_[size_t(ci)]->attachDirty = true;
                destroyColliderObjects(*colliders_[size_t(ci)]);
            }
        for (int ci : b->solids)
            if (colliders_[size_t(ci)]) colliders_[size_t(ci)]->body = -2, staticsDirty_ = true;  // owner gone
        for (int ci : b->triggers)
            if (colliders_[size_t(ci)]) colliders_[size_t(ci)]->body = -2, staticsDirty_ = true;
        b.reset();
        freeBodies_.push_back(int(i));
        reattach_ = true;
    }
}

// Colliders whose component left: out of their body (rebuilt later) or the world.
void WorldImpl::removeLeftColliders() {
    for (size_t i = 0; i < colliders_.size(); ++i) {
        auto& c = colliders_[i];
        if (!c || c->c) continue;
        if (c->body >= 0 && bodies_[size_t(c->body)]) {
            auto& b = *bodies_[size_t(c->body)];
            std::erase(b.solids, int(i));
            std::erase(b.triggers, int(i));
            b.dirty |= kRebuild;
            bodiesDirty_ = true;
        }
        destroyColliderObjects(*c);
        // The shape may still be a body's root until that body is rebuilt below.
        if (c->body >= 0 && bodies_[size_t(c->body)] && bodies_[size_t(c->body)]->body &&
            bodies_[size_t(c->body)]->body->getCollisionShape() == c->shape.get()) {
            auto& b = *bodies_[size_t(c->body)];
            if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
            b.body->setCollisionShape(b.empty.get());
            if (b.body->getBroadphaseHandle())
                world_->getPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), dispatcher_.get());
        } else if (c->body >= 0 && bodies_[size_t(c->body)] && bodies_[size_t(c->body)]->compound) {
            auto& b = *bodies_[size_t(c->body)];
            b.compound->removeChildShape(c->shape.get());
            if (b.body && b.body->getBroadphaseHandle())
                world_->getPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), dispatcher_.get());
        }
        c.reset();
        freeColliders_.push_back(int(i));
        staticsDirty_ = true;
    }
}

// Gravity, CCD and filter changes that need no rebuild.
void WorldImpl::applyBodyChanges(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    if (b.dirty & kGravity) {
        if (rb.useGravity_) b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        else b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(rb.useGravity_ && b.kind == Kind::Dynamic ? bt(gravity_) : btVector3(0, 0, 0));
        if (b.kind == Kind::Dynamic) b.body->activate(true);
    }
    if (b.dirty & kCcd) {
        bool ccd = b.kind == Kind::Dynamic && rb.collisionDetectionMode_ != CollisionDetectionMode::Discrete;
        b.body->setCcdMotionThreshold(ccd ? 0.5f * b.thickness : 0.f);
        b.body->setCcdSweptSphereRadius(ccd ? 0.8f * b.thickness : 0.f);
    }
    if (b.dirty & kFilter) {
        b.filter.optIn = rb.reportKinematicContacts_;
        refreshFilter(b.body.get(), b.filter);
        for (int ci : b.triggers) {
            auto& c = *colliders_[size_t(ci)];
            c.filter.optIn = b.filter.optIn;
            if (c.objectInWorld) refreshFilter(c.object.get(), c.filter);
        }
    }
    b.dirty = 0;
}

void WorldImpl::followTransforms() {
    // Depth may change under us (SetParent): keep parents first.
    if (uint64_t epoch = Transform::hierarchyEpoch(); epoch != hierarchyEpoch_) {
        hierarchyEpoch_ = epoch;
        for (int slot : order_) {
            auto& b = *bodies_[size_t(slot)];
            int d = 0;
            for (Transform* t = b.tr->parent(); t; t = t->parent()) ++d;
            if (d != b.depth) orderDirty_ = true;
        }
    }
    if (orderDirty_) computeOrder();
    refreshStatics();  // sweeps read it
    sweepTargetsIn_ = false;
    for (int slot : order_) {
        auto& b = *bodies_[size_t(slot)];
        if (!b.inWorld) continue;
        // Colliders on child objects may move relative to the body.
        bool reshape = false;
        auto moved = [&](std::vector<int>& list) {
            for (int ci : list) {
                auto& c = *colliders_[size_t(ci)];
                if (c.tr == b.tr || c.tr->version() == c.version) continue;
                btTransform rel = objectPose(*b.tr).inverse() *
                                  btTransform(bt(c.tr->rotation()), bt(c.tr->TransformPoint(c.desc.center)));
                bool same = (rel.getOrigin() - c.objLocal.getOrigin()).length2() < 1e-8f &&
                            std::fabs(std::fabs(rel.getRotation().dot(c.objLocal.getRotation())) - 1.f) < 1e-6f &&
                            c.tr->lossyScale() == c.scale;
                if (same) c.version = c.tr->version();
                else reshape = true;
            }
        };
        if (b.foreign) {
            moved(b.solids);
            moved(b.triggers);
        }
        uint64_t v = b.tr->version();
        if (v == b.version && !reshape) {
            updateTriggers(b);
            continue;
        }
        if (reshape || b.tr->lossyScale() != b.scale) {
            sweepTargetsIn_ = false;  // the broadphase changes
            if (b.kind == Kind::Dynamic) {
                btVector3 lv = b.body->getLinearVelocity(), av = b.body->getAngularVelocity();
                rebuildBody(b, slot);
                b.body->setLinearVelocity(lv);
                b.body->setAngularVelocity(av);
            } else {
                rebuildBody(b, slot);
            }
            updateTriggers(b);
            continue;
        }
        btTransform pose = objectPose(*b.tr) * b.com;
        if (b.kind == Kind::Kinematic) sweepKinematic(b, b.body->getWorldTransform(), pose);
        b.body->setWorldTransform(pose);
        if (b.kind == Kind::Dynamic) {
            // A teleport: no velocity spike from the jump.
            b.body->setInterpolationWorldTransform(pose);
            b.body->activate(true);
        }
        staleAabbs_.push_back(slot);
        b.version = v;
        updateTriggers(b);
    }
    refreshStatics();
    for (int slot : statics_) {
        auto& c = colliders_[size_t(slot)];
        if (c && c->c && c->body < 0 && c->objectInWorld && c->tr->version() != c->version) updateStaticPose(*c);
    }
}

void WorldImpl::refreshStatics() {
    if (!staticsDirty_) return;
    staticsDirty_ = false;
    statics_.clear();
    for (size_t i = 0; i < colliders_.size(); ++i)
        if (auto& c = colliders_[i]; c && c->c && c->body < 0 && c->objectInWorld) statics_.push_back(int(i));
}

// A kinematic body that moves more than half its thickness in a step (a
// fist covering metres in a few steps) is swept from its last pose to the
// new one: whatever it passes through counts as touched this step, and
// dynamic bodies in the way are given at least its speed along the motion.
// Stretching by scale needs no sweep: the stretched shape covers the path.
void WorldImpl::sweepKinematic(BodyRec& b, const btTransform& from, const btTransform& to) {
    const float reach = b.sweepReach;
    if (reach < 0) return;
    btVector3 d = to.getOrigin() - from.getOrigin();
    // Most kinematic bodies (animated limbs) move a little each step: tell
    // that from the bases directly, as cos(angle) = (trace(A^T B) - 1) / 2,
    // and first by the bound angle <= pi sin(angle / 2), which needs no acos.
    const float half = 0.5f * b.thickness, dist = d.length();
    const btMatrix3x3 &A = from.getBasis(), &B = to.getBasis();
    const float cosAngle = std::clamp((A[0].dot(B[0]) + A[1].dot(B[1]) + A[2].dot(B[2]) - 1.f) * 0.5f, -1.f, 1.f);
    const float angleBound = Mathf::PI * std::sqrt(0.5f * (1.f - cosAngle));
    if (dist <= half) {
        if (dist + angleBound * reach <= half) return;
        if (dist + std::acos(cosAngle) * reach <= half) return;
    }
    if (!sweepMayHit(b, from, to, cosAngle > -0.4f ? angleBound : 2 * Mathf::PI)) return;

    struct Sweep final : btCollisionWorld::ConvexResultCallback {
        const WorldImpl* w;
        const btCollisionObject* self;
        const FilterInfo* info;
        std::vector<SweepHit>& hits;
        explicit Sweep(std::vector<SweepHit>& kept) : hits(kept) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            auto* f = static_cast<const FilterInfo*>(o->getUserPointer());
            return o != self && f && !f->trigger && w->pairAllowed(*info, *f);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            for (auto& h : hits)
                if (h.o == r.m_hitCollisionObject && h.child == child) return 1;
            hits.push_back({r.m_hitCollisionObject, child, r.m_hitPointLocal, n});
            return 1;  // keep every hit along the path, not only the first
        }
    } cb(sweepHits_);
    cb.hits.clear();
    cb.w = this;
    cb.self = b.body.get();
    cb.info = &b.filter;
    // Bodies followed earlier in this pass may still have last step's bounds
    // (one step of their motion): refreshing them all here would do the
    // step's work twice whenever a fist is thrown.
    world_->convexSweepTest(static_cast<const btConvexShape*>(b.body->getCollisionShape()), from, to, cb, 0);
    const float dt = engine_.fixedDeltaTime();
    btVector3 vel = dt > 0 ? d / dt : btVector3(0, 0, 0);
    btVector3 dir = d.length2() > 0 ? d.normalized() : btVector3(0, 0, 0);
    for (auto& h : cb.hits) {
        int other = colliderOf(h.o, h.child);
        if (other < 0) continue;
        swept_.push_back({b.solids[0], other, h.point, h.normal});
        auto* f = static_cast<const FilterInfo*>(h.o->getUserPointer());
        if (f->body < 0 || f->kind != Kind::Dynamic) continue;
        btRigidBody& ob = *bodies_[size_t(f->body)]->body;
        float behind = (vel - ob.getLinearVelocity()).dot(dir);
        if (behind > 0) ob.setLinearVelocity(ob.getLinearVelocity() + dir * behind);
        ob.activate(true);
    }
}

// False when nothing the sweep below could report is near: the broadphase
// hands it only objects whose broadphase bounds overlap the cast shape's
// bounds swept from `from` to `to`. Those bounds reach at most the shape's
// angular motion disc, grown by the turn (well under 120 degrees Bullet
// takes the short way round, which `angle` bounds; else a whole turn), from any
// point of the path. Most sweeps (a limb swinging in the open) end here,
// for a few box tests instead of a walk of the broadphase.
bool WorldImpl::sweepMayHit(const BodyRec& b, const btTransform& from, const btTransform& to, float angle) {
    auto take = [&](const btCollisionObject* o, const FilterInfo* f) {
        auto* p = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
        if (p && p->leaf && !f->trigger) sweepTargets_.push_back({p->leaf->volume.Mins(), p->leaf->volume.Maxs(), o, f});
    };
    if (!sweepTargetsIn_) {
        sweepTargetsIn_ = true;
        sweepAllIn_ = false;
        sweepTargets_.clear();
        for (int slot : order_) {
            const BodyRec& t = *bodies_[size_t(slot)];
            if (t.inWorld && (t.kind == Kind::Dynamic || t.filter.optIn)) take(t.body.get(), &t.filter);
        }
        sweepMovers_ = sweepTargets_.size();
    }
    if (b.filter.optIn && !sweepAllIn_) {
        // Only an opted-in body touches kinematic and static ones.
        sweepAllIn_ = true;
        for (int slot : order_) {
            const BodyRec& t = *bodies_[size_t(slot)];
            if (t.inWorld && t.kind != Kind::Dynamic && !t.filter.optIn) take(t.body.get(), &t.filter);
        }
        for (int slot : statics_)
            if (const auto& c = colliders_[size_t(slot)]; c && c->c && c->body < 0 && c->objectInWorld)
                take(c->object.get(), &c->filter);
    }
    // With room for rounding in Bullet's angle (an acos near 1) and bounds.
    const float r = b.sweepDisc * (1.f + angle + 0.01f) + 1e-3f;
    const btVector3 a = from.getOrigin(), c = to.getOrigin();
    const btVector3 lo(std::min(a.x(), c.x()) - r, std::min(a.y(), c.y()) - r, std::min(a.z(), c.z()) - r);
    const btVector3 hi(std::max(a.x(), c.x()) + r, std::max(a.y(), c.y()) + r, std::max(a.z(), c.z()) + r);
    // A body that did not opt in touches only dynamic and opted-in bodies.
    const size_t end = b.filter.optIn ? sweepTargets_.size() : sweepMovers_;
    for (size_t i = 0; i < end; ++i) {
        const SweepTarget& t = sweepTargets_[i];
        if (t.lo.x() <= hi.x() && lo.x() <= t.hi.x() && t.lo.y() <= hi.y() && lo.y() <= t.hi.y() && t.lo.z() <= hi.z() &&
            lo.z() <= t.hi.z() && t.o != b.body.get() && pairAllowed(b.filter, *t.f))
            return true;
    }
    return false;
}

}  // namespace engine::detail
