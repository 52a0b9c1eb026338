#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
// The step

void WorldImpl::step() {
    syncBodies();
    const float dt = engine_.fixedDeltaTime();
    for (int slot : order_) {
        auto& b = *bodies_[size_t(slot)];
        if (!b.inWorld) continue;
        btRigidBody& body = *b.body;
        if (b.kind != Kind::Dynamic) {
            if (b.pending) {  // forces on kinematic bodies do nothing
                b.force = b.torque = b.dv = b.dw = b.torqueImpulse = btVector3(0, 0, 0);
                b.pending = false;
            }
            continue;
        }
        if (b.pending) {
            body.applyCentralForce(b.force);
            body.applyTorque(b.torque);
            body.setLinearVelocity(body.getLinearVelocity() + b.dv);
            body.setAngularVelocity(body.getAngularVelocity() + b.dw);
            if (!b.torqueImpulse.isZero()) body.applyTorqueImpulse(b.torqueImpulse);
            b.force = b.torque = b.dv = b.dw = b.torqueImpulse = btVector3(0, 0, 0);
            b.pending = false;
            body.activate(true);
        }
        if (body.isActive()) {
            // Drag per second, as v *= 1 - drag dt (Bullet's own damping tops out below that).
            const Rigidbody& rb = *b.rb;
            if (rb.drag_ > 0) body.setLinearVelocity(body.getLinearVelocity() * std::max(0.f, 1.f - rb.drag_ * dt));
            if (rb.angularDrag_ > 0)
                body.setAngularVelocity(body.getAngularVelocity() * std::max(0.f, 1.f - rb.angularDrag_ * dt));
        }
        b.prev = body.getWorldTransform();
        b.preVel = body.getLinearVelocity();
        b.preAngVel = body.getAngularVelocity();
    }
    flushAabbs(true);
    stepping_ = true;
    world_->stepSimulation(dt, 1, dt);
    stepping_ = false;
    ++steps_;
    sinceStep_ = std::max(0.0, sinceStep_ - double(dt));
    writeBack();
    // Taken out while the callbacks run: one of them may raise more contacts.
    Events events = std::move(eventScratch_);
    events.used = 0;
    collectContacts(events);
    if (events.used > 0) dispatch(events);
    eventScratch_ = std::move(events);
}

void WorldImpl::writeBack() {
    for (int slot : order_) {
        auto& b = *bodies_[size_t(slot)];
        if (!b.inWorld || !b.rb) continue;
        if (b.kind != Kind::Dynamic || !b.body->isActive()) {
            b.moved = false;
            continue;
        }
        setObjectPose(*b.tr, b.body->getWorldTransform(), b.comInv);
        b.moved = true;
        b.version = b.tr->version();
        if (!b.foreign) continue;  // colliders on the body's own object go by the body's version
        for (auto* list : {&b.solids, &b.triggers})
            for (int ci : *list) {
                auto& c = *colliders_[size_t(ci)];
                if (c.tr != b.tr) c.version = c.tr->version();
            }
    }
}

// Finds the collider slot behind a Bullet object. Static colliders and triggers name it in their
// filter; a body's solids are found through the shape's user index. -1 means no collider can be
// named, and gatherTouches skips the point.
int WorldImpl::colliderOf(const btCollisionObject* o, int childIndex) const {
    auto* f = static_cast<const FilterInfo*>(o->getUserPointer());
    if (!f) return -1;
    if (f->collider >= 0) return f->collider;
    const btCollisionShape* s = o->getCollisionShape();
    if (s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* cs = static_cast<const btCompoundShape*>(s);
        // Without a usable child index, only a compound with a single child leaves no doubt about
        // which collider was hit.
        if (childIndex < 0 || childIndex >= cs->getNumChildShapes()) {
            if (cs->getNumChildShapes() == 1) childIndex = 0;
            else return -1;
        }
        return cs->getChildShape(childIndex)->getUserIndex();
    }
    if (s->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return -1;
    return s->getUserIndex();
}

namespace {

// Touching: overlapping, or pushed apart by the solver this step (a fast
// body stopped by a predictive contact never overlaps). Separated points
// that did nothing are not touches.
bool touching(const btManifoldPoint& pt) { return pt.getDistance() <= 0 || pt.getAppliedImpulse() > 0; }

// The same key results whichever way round the pair comes: 7 and 3 both ways give 3 in the high
// half and 7 in the low. Ids must fit in 32 bits to stay distinct.
uint64_t pairKey(uint64_t a, uint64_t b) { return a < b ? (a << 32 | b) : (b << 32 | a); }

}  // namespace

void WorldImpl::collectContacts(Events& out) {
    touches_.clear();
    gatherTouches(touches_);
    // Room for every touch before the first is looked up: the table never
    // grows within a step.
    if ((pairsUsed_ + touches_.size()) * 2 > pairs_.size()) rehashPairs(touches_.size());
    fresh_.clear();
    for (const Touch& t : touches_)
        if (startsTouching(t.key)) fresh_.push_back(t);
    std::sort(fresh_.begin(), fresh_.end(), [](const Touch& x, const Touch& y) {
        if (x.key != y.key) return x.key < y.key;
        if (x.manifold != y.manifold) return x.manifold < y.manifold;
        return x.point < y.point;
    });
    for (size_t i = 0; i < fresh_.size();) {
        size_t j = i;
        while (j < fresh_.size() && fresh_[j].key == fresh_[i].key) ++j;
        pairEvents(fresh_, i, j, out);
        i = j;
    }
    swept_.clear();
}

namespace {
size_t pairSlot(uint64_t key, size_t mask) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask; }
}  // namespace

// Marks a pair as touching in this step; true when it did not touch in the
// step before (then every touch of it this step answers true).
bool WorldImpl::startsTouching(uint64_t key) {
    const long s = steps_;
    const size_t mask = pairs_.size() - 1;
    PairSlot* stale = nullptr;  // a slot of a pair that stopped touching, free for reuse
    size_t i = pairSlot(key, mask);
    for (;; i = (i + 1) & mask) {
        PairSlot& p = pairs_[i];
        if (p.key == key) {
            if (p.step != s) {
                p.fresh = p.step != s - 1;
                p.step = s;
            }
            return p.fresh;
        }
        if (p.key == 0) break;
        if (!stale && p.step < s - 1) stale = &p;
    }
    if (!stale) {
        stale = &pairs_[i];
        ++pairsUsed_;
    }
    *stale = {key, s, true};
    return true;
}

// Before a step's touches: keeps the pairs that touched in the step before,
// in a table with room for `more`, then a third full at most.
void WorldImpl::rehashPairs(size_t more) {
    const long s = steps_;
    std::vector<PairSlot> live;
    for (const PairSlot& p : pairs_)
        if (p.key != 0 && p.step >= s - 1) live.push_back(p);
    size_t size = 64;
    while (size < (live.size() + more) * 3) size *= 2;
    pairs_.assign(size, PairSlot{});
    pairsUsed_ = live.size();
    for (const PairSlot& p : live) {
        size_t i = pairSlot(p.key, size - 1);
        while (pairs_[i].key != 0) i = (i + 1) & (size - 1);
        pairs_[i] = p;
    }
}

// This step's touching points by collider pair, in manifold and point order:
// from the manifolds, then from the sweeps of fast kinematic bodies.
void WorldImpl::gatherTouches(std::vector<Touch>& touches) {
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        // A manifold holds one collider pair unless a compound is involved
        // (then each point names its child).
        const bool perPoint = m->getBody0()->getCollisionShape()->isCompound() || m->getBody1()->getCollisionShape()->isCompound();
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (!touching(pt)) continue;
            int c0 = colliderOf(m->getBody0(), pt.m_index0);
            int c1 = colliderOf(m->getBody1(), pt.m_index1);
            if (c0 < 0 || c1 < 0 || c0 == c1) continue;
            auto* r0 = colliders_[size_t(c0)].get();
            auto* r1 = colliders_[size_t(c1)].get();
            if (!r0 || !r1 || !r0->c || !r1->c) continue;
            touches.push_back({pairKey(r0->id, r1->id), i, perPoint ? k : -1, c0, c1});
            if (!perPoint) break;
        }
    }
    // Touches found by sweeping fast kinematic bodies along their motion.
    for (size_t i = 0; i < swept_.size(); ++i) {
        auto& sw = swept_[i];
        auto* r0 = colliders_[size_t(sw.c0)].get();
        auto* r1 = colliders_[size_t(sw.c1)].get();
        if (!r0 || !r1 || !r0->c || !r1->c || sw.c0 == sw.c1) continue;
        touches.push_back({pairKey(r0->id, r1->id), n + int(i), 0, sw.c0, sw.c1});
    }
}

// A pair that started touching (touches[first, end)): an event for each
// side that hears of it. Triggers and dynamic bodies always do, a kinematic
// one when it opted in; a trigger between two static objects tells no one.
void WorldImpl::pairEvents(const std::vector<Touch>& touches, size_t first, size_t end, Events& out) {
    // Side A: the collider with the lower id.
    const Touch& t = touches[first];
    bool swap = colliders_[size_t(t.c0)]->id > colliders_[size_t(t.c1)]->id;
    const ColliderRec& A = *colliders_[size_t(swap ? t.c1 : t.c0)];
    const ColliderRec& B = *colliders_[size_t(swap ? t.c0 : t.c1)];
    auto kindOf = [&](const ColliderRec& c) { return c.body >= 0 ? bodies_[size_t(c.body)]->kind : Kind::Static; };
    auto optIn = [&](const ColliderRec& c) { return c.body >= 0 && bodies_[size_t(c.body)]->filter.optIn; };
    bool trigger = A.trigger || B.trigger;
    bool dynamic = kindOf(A) == Kind::Dynamic || kindOf(B) == Kind::Dynamic;
    bool tellA = trigger || dynamic || optIn(A);
    bool tellB = trigger || dynamic || optIn(B);
    if (trigger && A.body < 0 && B.body < 0) tellA = tellB = false;
    if (tellA) contactEvent(out.next(), A, B, trigger, touches, first, end);
    if (tellB) contactEvent(out.next(), B, A, trigger, touches, first, end);
}

// Fills a kept event: every field it is read by is set anew.
void WorldImpl::contactEvent(Event& e, const ColliderRec& self, const ColliderRec& other, bool trigger,
                             const std::vector<Touch>& touches, size_t first, size_t end) {
    e.trigger = trigger;
    e.self = Ref<Collider>(self.c);
    e.other = Ref<Collider>(other.c);
    sideObjects(self, e.objects);
    if (trigger) return;
    Collision& col = e.collision;
    col.contacts.clear();
    col.collider = Ref<Collider>(other.c);
    col.thisCollider = Ref<Collider>(self.c);
    Rigidbody* orb = other.body >= 0 ? bodies_[size_t(other.body)]->rb : nullptr;
    col.rigidbody = Ref<Rigidbody>(orb);
    SceneObject* go = orb ? &orb->gameObject() : &other.c->gameObject();
    col.gameObject = Ref<SceneObject>(go);
    col.transform = Ref<Transform>(&go->transform());
    addContactPoints(col, self, touches, first, end);
    btVector3 at = bt(col.contacts.front().point);
    col.relativeVelocity = vec(velocityAt(other, at) - velocityAt(self, at));
}

// The touching points of touches[first, end), as seen from self.
void WorldImpl::addContactPoints(Collision& col, const ColliderRec& self, const std::vector<Touch>& touches, size_t first,
                                 size_t end) {
    const int n = dispatcher_->getNumManifolds();
    for (size_t k = first; k < end; ++k) {
        const Touch& t = touches[k];
        // Checked for each touch, since two manifolds of the same pair may hold the bodies in
        // opposite order.
        bool selfIs0 = &self == colliders_[size_t(t.c0)].get();
        auto add = [&](const btVector3& onB, const btVector3& onA, const btVector3& normalOnB, float distance) {
            ContactPoint cp;
            // normalWorldOnB points from body1 toward body0.
            cp.point = vec(selfIs0 ? onB : onA);
            cp.normal = vec(selfIs0 ? normalOnB : -normalOnB);
            cp.separation = distance;
            cp.thisCollider = col.thisCollider;
            cp.otherCollider = col.collider;
            col.contacts.push_back(cp);
        };
        if (t.manifold < n) {
            btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(t.manifold);
            for (int q = 0; q < m->getNumContacts(); ++q) {
                if (t.point >= 0 && q != t.point) continue;
                const btManifoldPoint& pt = m->getContactPoint(q);
                // A touch for a whole manifold also covers points that are still apart, so each is
                // tested again.
                if (!touching(pt)) continue;
                add(pt.m_positionWorldOnB, pt.m_positionWorldOnA, pt.m_normalWorldOnB, pt.getDistance());
            }
        } else {
            const auto& sw = swept_[size_t(t.manifold - n)];
            // A sweep yields a single point, which serves for both surfaces at zero separation.
            add(sw.point, sw.point, sw.normalOn1, 0);
        }
    }
}

// The velocity of a collider's body at a world point: a dynamic body's from
// before the step (the impact's), a kinematic one's as it moves now.
btVector3 WorldImpl::velocityAt(const ColliderRec& c, const btVector3& at) const {
    if (c.body < 0) return btVector3(0, 0, 0);
    auto& b = *bodies_[size_t(c.body)];
    btVector3 v = b.kind == Kind::Dynamic ? b.preVel : b.body->getLinearVelocity();
    btVector3 w = b.kind == Kind::Dynamic ? b.preAngVel : b.body->getAngularVelocity();
    // The lever arm from the centre of mass adds the spin's share: turning at (0, 0, 2), a point
    // at (1, 0, 0) from the centre gains (0, 2, 0). The centre must be from the same moment as v
    // and w.
    btVector3 r = at - (b.kind == Kind::Dynamic ? b.prev.getOrigin() : b.body->getWorldTransform().getOrigin());
    return v + w.cross(r);
}

// The objects of a side that hear of a contact: its body's object, then the
// collider's own object when that is another one.
void WorldImpl::sideObjects(const ColliderRec& c, std::vector<Handle>& objs) const {
    objs.clear();
    if (c.body >= 0) objs.push_back(bodies_[size_t(c.body)]->rb->gameObject().handle());
    Handle own = c.c->gameObject().handle();
    if (objs.empty() || objs[0] != own) objs.push_back(own);
}

void WorldImpl::dispatch(Events& events) {
    std::vector<Handle> comps = std::move(handleScratch_);
    for (size_t i = 0; i < events.used; ++i) {
        const Event& e = events.list[i];
        for (Handle h : e.objects) {
            Collider* self = e.self.get();
            Collider* other = e.other.get();
            if (!self || !other || !self->isActiveAndEnabled() || !other->isActiveAndEnabled()) break;
            auto* o = static_cast<SceneObject*>(Object::resolve(h));
            if (!o || !o->activeInHierarchy() || o->isPendingDestroy()) continue;
            comps.clear();
            for (auto& c : o->components()) comps.push_back(c->handle());
            for (Handle ch : comps) {
                auto* c = static_cast<Component*>(Object::resolve(ch));
                if (!c || !c->isActiveAndEnabled()) continue;
                if (e.trigger) {
                    Collider* oth = e.other.get();
                    if (!oth) break;
                    c->OnTriggerEnter(*oth);
                } else {
                    c->OnCollisionEnter(e.collision);
                }
            }
        }
    }
    comps.clear();
    handleScratch_ = std::move(comps);
}

}  // namespace engine::detail
