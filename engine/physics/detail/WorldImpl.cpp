/*
 * Holds the Bullet world behind the engine's physics components and carries state between the two.
 * Components join, leave and report changes by slot, and these calls mostly set dirty flags, so a
 * burst of changes costs little until the world is synced. Velocities go straight to Bullet when
 * the body is ready and otherwise wait in its record, while forces and torques wait for the next
 * step. For rendering, the end of a frame puts blended poses into the transforms and the start of
 * the next takes them out again, so the simulation never continues from a drawn pose. Transform
 * versions tell the world's own writes from moves made by others.
 */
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
#include "engine/physics/ClosedFormContacts.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"

namespace engine::detail {

namespace {

// Layers and kinds decide which pairs the broadphase makes.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const WorldImpl& w) : w_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* f0 = static_cast<const FilterInfo*>(o0->getUserPointer());
        auto* f1 = static_cast<const FilterInfo*>(o1->getUserPointer());
        // An object without a FilterInfo falls back on Bullet's group and mask test, which has to
        // pass in both directions.
        if (!f0 || !f1) return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) && (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
        return w_.pairAllowed(*f0, *f1);
    }

private:
    const WorldImpl& w_;
};

// Origin along a straight line, rotation by slerp: t = 0 gives a, t = 1 gives b.
btTransform lerpPose(const btTransform& a, const btTransform& b, float t) {
    btTransform r;
    r.setOrigin(a.getOrigin().lerp(b.getOrigin(), t));
    r.setRotation(a.getRotation().slerp(b.getRotation(), t));
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

WorldImpl::WorldImpl(Engine& engine, PhysicsWorld& owner) : engine_(engine), owner_(owner) {
    settings_ = PhysicsSettings::fromJson(engine.settings("physics"), "settings \"physics\"");
    gravity_ = settings_.gravity;
    // Bit b of row a says whether layers a and b collide, so all ones lets every pair of layers
    // meet to begin with.
    for (auto& m : matrix_) m = ~0u;
    layerNames_.assign(32, "");
    layerNames_[0] = "Default";
    layerNames_[1] = "TransparentFX";
    layerNames_[2] = "Ignore Raycast";
    layerNames_[4] = "Water";
    layerNames_[5] = "UI";
    const auto& ps = engine.settings("physics");
    if (ps.is_object() && ps.contains("layers")) {
        const auto& l = ps["layers"];
        if (l.is_object()) {
            for (auto& [k, v] : l.items()) {
                // Stays -1 when the key is no number, so a failed parse ends in the same range
                // check and error as a layer of 40.
                int n = -1;
                try {
                    n = std::stoi(k);
                } catch (...) {
                }
                if (n < 0 || n > 31 || !v.is_string()) {
                    Log::errorf("settings \"physics\": layers: \"{}\" must be a layer number 0..31 with a name", k);
                    continue;
                }
                layerNames_[size_t(n)] = v.get<std::string>();
            }
        } else {
            Log::error("settings \"physics\": layers: expected {\"6\": \"Name\", ...}");
        }
    }

    // The world keeps raw pointers to the dispatcher, broadphase, solver and configuration, so
    // they are made first. The members are declared in the same order, which destroys them after
    // the world.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    if (settings_.closedFormCapsuleBox) useClosedFormContacts(*dispatcher_);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>(*this);
    // The pair cache keeps a plain pointer: filter_ owns the callback and must live as long as
    // pairs can be made.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(bt(gravity_));
    // Static objects are moved by hand (updateSingleAabb); sleeping ones need no new AABB each step.
    world_->setForceUpdateAllAabbs(false);
    // Bullet then sorts the overlapping pairs before handling them instead of taking them in cache
    // order, which keeps equal runs equal.
    world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    auto& si = world_->getSolverInfo();
    // At least one iteration, so a setting of 0 or less cannot leave contacts and joints unsolved.
    si.m_numIterations = std::max(1, settings_.solverIterations);
    si.m_erp = settings_.erp;
    si.m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    if (settings_.frictionDirections > 1) si.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;

    applySceneSettings(true);
    // The lambdas capture this, so the ids are kept for the destructor to remove the hooks before
    // anything they use is gone.
    hooks_.push_back(engine.addHook(Phase::FrameBegin, [this] { frameBegin(); }, -1000));
    hooks_.push_back(engine.addHook(Phase::FixedStep, [this] { step(); }, 0));
    hooks_.push_back(engine.addHook(Phase::EndOfFrame, [this] { endOfFrame(); }, -100));
    SceneObject::onLayerChanged().add(this, [this](SceneObject& o) { onLayerChanged(o); });
}

WorldImpl::~WorldImpl() {
    // Callbacks go first, so no layer change or engine phase can reach a world that is half taken
    // down.
    SceneObject::onLayerChanged().removeAll(this);
    for (int h : hooks_) engine_.removeHook(h);
    // Constraints before bodies, bodies before shapes.
    for (auto& j : joints_)
        if (j) dropConstraint(*j);
    for (auto& b : bodies_)
        if (b && b->inWorld) world_->removeRigidBody(b->body.get());
    for (auto& c : colliders_)
        if (c) destroyColliderObjects(*c);
    // Components can outlive the world: without a world pointer and slot they no longer refer to
    // records that are about to be freed.
    for (auto& b : bodies_)
        if (b && b->rb) b->rb->world_ = nullptr, b->rb->slot_ = -1;
    for (auto& c : colliders_)
        if (c && c->c) c->c->world_ = nullptr, c->c->slot_ = -1;
    for (auto& j : joints_)
        if (j && j->j) j->j->world_ = nullptr, j->j->slot_ = -1;
    // No body is listed in the world any more, so the records can free theirs. The world follows
    // while the dispatcher, broadphase and solver it points to still exist.
    bodies_.clear();
    world_.reset();
}

// ---------------------------------------------------------------------------
// Membership

namespace {

// A freed slot when there is one, else a new empty one at the end.
template <class Rec>
int takeSlot(std::vector<std::unique_ptr<Rec>>& recs, std::vector<int>& freeSlots) {
    // The slot freed last is taken first: with five records and free slots {1, 3} the calls return
    // 3, then 1, then a new 5. The caller must fill the slot at once, as a new one holds null.
    if (!freeSlots.empty()) {
        int slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    }
    recs.emplace_back();
    return int(recs.size()) - 1;
}

}  // namespace

int WorldImpl::addBody(Rigidbody& rb) {
    int slot = takeSlot(bodies_, freeBodies_);
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &rb;
    rec->tr = &rb.transform();
    // Slots are reused but ids are not, so a stored id can tell a new occupant from the one that
    // left.
    rec->id = nextId_++;
    rec->com.setIdentity();
    rec->prev.setIdentity();
    // A centre of mass set before joining counts as chosen by the user.
    if (rb.centerOfMass_ != Vec3(0)) rb.explicitCenterOfMass_ = true;
    bodies_[size_t(slot)] = std::move(rec);
    // Nothing is built in Bullet here. A new body can become the owner of existing colliders and
    // the anchor of joints, so those are looked at again too.
    structureDirty_ = reattach_ = orderDirty_ = jointsDirty_ = bodiesDirty_ = true;
    return slot;
}

// Only cuts the links to the component. The record stays in its slot, which is not put on the free
// list here, so code walking the records has to expect a null rb.
void WorldImpl::removeBody(int slot) {
    if (slot < 0 || slot >= int(bodies_.size()) || !bodies_[size_t(slot)]) return;
    bodies_[size_t(slot)]->rb = nullptr;
    bodies_[size_t(slot)]->tr = nullptr;
    structureDirty_ = reattach_ = orderDirty_ = jointsDirty_ = true;
}

int WorldImpl::addCollider(Collider& c) {
    int slot = takeSlot(colliders_, freeColliders_);
    auto rec = std::make_unique<ColliderRec>();
    rec->c = &c;
    rec->tr = &c.transform();
    rec->id = nextId_++;
    rec->slot = slot;
    rec->local.setIdentity();
    colliders_[size_t(slot)] = std::move(rec);
    structureDirty_ = reattach_ = true;
    return slot;
}

void WorldImpl::removeCollider(int slot) {
    if (slot < 0 || slot >= int(colliders_.size()) || !colliders_[size_t(slot)]) return;
    colliders_[size_t(slot)]->c = nullptr;
    colliders_[size_t(slot)]->tr = nullptr;
    structureDirty_ = true;
}

int WorldImpl::addJoint(CharacterJoint& j) {
    int slot = takeSlot(joints_, freeJoints_);
    auto rec = std::make_unique<JointRec>();
    rec->j = &j;
    joints_[size_t(slot)] = std::move(rec);
    structureDirty_ = jointsDirty_ = true;
    return slot;
}

void WorldImpl::removeJoint(int slot) {
    if (slot < 0 || slot >= int(joints_.size()) || !joints_[size_t(slot)]) return;
    joints_[size_t(slot)]->j = nullptr;
    structureDirty_ = jointsDirty_ = true;
}

// Flags add up until they are cleared: a new record starts at kRebuild (1), so a kGravity change
// (2) before its first build leaves 3. Only a rebuild also touches the joints and the body order.
void WorldImpl::bodyChanged(int slot, unsigned what) {
    if (slot < 0 || slot >= int(bodies_.size()) || !bodies_[size_t(slot)]) return;
    bodies_[size_t(slot)]->dirty |= what;
    bodiesDirty_ = true;
    if (what & kRebuild) jointsDirty_ = orderDirty_ = true;
}

void WorldImpl::colliderChanged(int slot) {
    if (slot < 0 || slot >= int(colliders_.size()) || !colliders_[size_t(slot)]) return;
    auto& c = *colliders_[size_t(slot)];
    // Any change counts as both, since a collider's setting may alter its shape as well as the
    // body or static object it belongs to.
    c.attachDirty = c.shapeDirty = true;
    reattach_ = true;
}

void WorldImpl::jointChanged(int slot) {
    if (slot < 0 || slot >= int(joints_.size()) || !joints_[size_t(slot)]) return;
    joints_[size_t(slot)]->dirty = true;
    jointsDirty_ = true;
}

int WorldImpl::bodyCount() const {
    int n = 0;
    for (auto& b : bodies_)
        if (b && b->rb) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Body state

Vec3 WorldImpl::velocity(int slot) const {
    if (slot < 0 || !bodies_[size_t(slot)]) return Vec3(0);
    auto& b = *bodies_[size_t(slot)];
    // Before the Bullet body exists, the value setVelocity stored is the answer, so a caller reads
    // back what it set.
    if (!b.body) return b.hasVelocity ? vec(b.setVel) : Vec3(0);
    return vec(b.body->getLinearVelocity());
}

void WorldImpl::setVelocity(int slot, const Vec3& v) {
    if (slot < 0 || !bodies_[size_t(slot)]) return;
    auto& b = *bodies_[size_t(slot)];
    if (b.rb->isKinematic_) return;  // kinematic bodies move by their transforms
    // With a rebuild pending or no dynamic body yet, the velocity is kept in the record instead of
    // going to a body about to be changed.
    if (b.body && b.kind == Kind::Dynamic && !(b.dirty & kRebuild)) {
        b.body->setLinearVelocity(bt(v));
        // A zero velocity does not wake a sleeping body, so clearing the speed every frame lets it
        // rest.
        if (v != Vec3(0)) b.body->activate(true);
    } else {
        b.hasVelocity = true;
        b.setVel = bt(v);
    }
}

Vec3 WorldImpl::angularVelocity(int slot) const {
    if (slot < 0 || !bodies_[size_t(slot)]) return Vec3(0);
    auto& b = *bodies_[size_t(slot)];
    if (!b.body) return b.hasAngularVelocity ? vec(b.setAngVel) : Vec3(0);
    return vec(b.body->getAngularVelocity());
}

void WorldImpl::setAngularVelocity(int slot, const Vec3& w) {
    if (slot < 0 || !bodies_[size_t(slot)]) return;
    auto& b = *bodies_[size_t(slot)];
    if (b.rb->isKinematic_) return;
    if (b.body && b.kind == Kind::Dynamic && !(b.dirty & kRebuild)) {
        b.body->setAngularVelocity(bt(w));
        if (w != Vec3(0)) b.body->activate(true);
    } else {
        b.hasAngularVelocity = true;
        b.setAngVel = bt(w);
    }
}

// Sums the input by kind until the next step: force for the continuous modes, dv for the instant
// ones. With mass 2, an Impulse of 6 adds 3 to dv and an Acceleration of 3 adds 6 to force. The
// floor on the mass keeps the division finite.
void WorldImpl::addForce(int slot, const Vec3& f, int mode) {
    if (slot < 0 || !bodies_[size_t(slot)]) return;
    auto& b = *bodies_[size_t(slot)];
    float m = std::max(b.rb->mass_, 1e-4f);
    switch (ForceMode(mode)) {
        case ForceMode::Force: b.force += bt(f); break;
        case ForceMode::Acceleration: b.force += bt(f) * m; break;
        case ForceMode::Impulse: b.dv += bt(f) / m; break;
        case ForceMode::VelocityChange: b.dv += bt(f); break;
    }
    b.pending = true;
}

void WorldImpl::addTorque(int slot, const Vec3& t, int mode) {
    if (slot < 0 || !bodies_[size_t(slot)]) return;
    auto& b = *bodies_[size_t(slot)];
    switch (ForceMode(mode)) {
        case ForceMode::Force: b.torque += bt(t); break;
        // Turned into a change of angular speed, which needs no inertia: 10 rad/s² with a step of
        // 0.02 s adds 0.2 rad/s.
        case ForceMode::Acceleration: b.dw += bt(t) * engine_.fixedDeltaTime(); break;
        case ForceMode::Impulse: b.torqueImpulse += bt(t); break;  // needs the inertia at the step
        case ForceMode::VelocityChange: b.dw += bt(t); break;
    }
    b.pending = true;
}

Vec3 WorldImpl::centerOfMass(int slot) {
    if (slot < 0 || !bodies_[size_t(slot)]) return Vec3(0);
    auto& b = *bodies_[size_t(slot)];
    // The centre follows from the built body, so a pending rebuild is carried out first. This is
    // why the getter is not const.
    if (b.rb && (b.dirty & kRebuild || !b.inWorld)) sync();
    return vec(b.com.getOrigin());
}

bool WorldImpl::isSleeping(int slot) const {
    if (slot < 0 || !bodies_[size_t(slot)]) return false;
    auto& b = *bodies_[size_t(slot)];
    return b.body && b.inWorld && b.kind == Kind::Dynamic && !b.body->isActive();
}

void WorldImpl::sleep(int slot) {
    if (slot < 0 || !bodies_[size_t(slot)]) return;
    auto& b = *bodies_[size_t(slot)];
    if (b.body && b.kind == Kind::Dynamic) {
        // Speeds are cleared first, or the body would go on with its old motion when woken.
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        // The forced call also takes effect on a body whose deactivation is disabled, where
        // setActivationState would be ignored.
        b.body->forceActivationState(ISLAND_SLEEPING);
    }
}

void WorldImpl::wakeUp(int slot) {
    if (slot < 0 || !bodies_[size_t(slot)]) return;
    auto& b = *bodies_[size_t(slot)];
    if (b.body && b.kind == Kind::Dynamic) b.body->activate(true);
}

Rigidbody* WorldImpl::attachedBody(int colliderSlot) const {
    if (colliderSlot < 0 || !colliders_[size_t(colliderSlot)]) return nullptr;
    auto* c = colliders_[size_t(colliderSlot)].get();
    if (!c->c) return nullptr;
    // Looks the owner up afresh rather than reading the record's body slot, so the answer is right
    // even before the next sync.
    int owner = bodyOwning(*c->c);
    return owner >= 0 ? bodies_[size_t(owner)]->rb : nullptr;
}

// ---------------------------------------------------------------------------
// Interpolation for rendering

void WorldImpl::frameBegin() {
    sinceStep_ += double(engine_.deltaTime());
    // Put the stepped poses back, unless someone moved the object since.
    std::vector<int>& restore = slotScratch_;
    restore.clear();
    // Bodies to restore are all picked before one is moved. Restoring a parent stamps the
    // transforms below it, and a child checked after that would look as if the game had moved it
    // and keep its drawn pose.
    for (int slot : order_) {
        if (slot >= int(bodies_.size()) || !bodies_[size_t(slot)]) continue;
        auto& b = *bodies_[size_t(slot)];
        if (!b.interpolatedNow) continue;
        b.interpolatedNow = false;
        if (b.rb && b.inWorld && b.tr->version() == b.interpVersion) restore.push_back(slot);
    }
    // Follows order_, parents before children, so a child is placed last and is not carried off by
    // its parent.
    for (int slot : restore) {
        auto& b = *bodies_[size_t(slot)];
        setObjectPose(*b.tr, b.body->getWorldTransform(), b.comInv);
    }
    if (!drawPosesIn_) return;
    drawPosesIn_ = false;
    // Moving an interpolated body and back also stamped whatever hangs below
    // it (bodies, colliders): nothing of the game ran since, so what was in
    // step before drawing is in step now. Left stale, the next step would
    // take those for teleports (waking them, re-reading rounded poses), and
    // a drawn run would play out unlike a headless one.
    for (auto& bp : bodies_)
        if (bp && bp->inSyncAtDraw) bp->version = bp->tr->version();
    for (auto& cp : colliders_)
        if (cp && cp->inSyncAtDraw) cp->version = cp->tr->version();
}

void WorldImpl::endOfFrame() {
    const float dt = engine_.fixedDeltaTime();
    // Caps the blend at the latest stepped pose, and runs before the early return so the count
    // stays bounded without rendering too.
    if (sinceStep_ > dt) sinceStep_ = dt;
    if (!engine_.renderEnabled()) return;
    // Share of a step passed since the last one: 0.005 s at a step of 0.02 s gives 0.25, a quarter
    // of the way from the pose before the step to the pose after it.
    float alpha = dt > 0 ? float(sinceStep_ / dt) : 1.f;
    alpha = Mathf::Clamp01(alpha);
    std::vector<int>& done = slotScratch_;
    done.clear();
    for (int slot : order_) {
        if (slot >= int(bodies_.size()) || !bodies_[size_t(slot)]) continue;
        auto& b = *bodies_[size_t(slot)];
        // A version that differs from the one last written or read means the transform was moved
        // since, and that pose must not be drawn over.
        if (!b.rb || !b.inWorld || !b.moved || b.kind != Kind::Dynamic ||
            b.rb->interpolation_ != RigidbodyInterpolation::Interpolate || b.tr->version() != b.version)
            continue;
        if (!drawPosesIn_) {
            // Before the first drawing pose goes in: what is in step now.
            drawPosesIn_ = true;
            for (auto& bp : bodies_)
                if (bp) bp->inSyncAtDraw = bp->tr && bp->tr->version() == bp->version;
            for (auto& cp : colliders_)
                if (cp) cp->inSyncAtDraw = cp->tr && cp->tr->version() == cp->version;
        }
        setObjectPose(*b.tr, lerpPose(b.prev, b.body->getWorldTransform(), alpha), b.comInv);
        done.push_back(slot);
    }
    // Versions are read once all poses are in, because posing one body can stamp another below it.
    // frameBegin compares against these to see whether the object was moved in between.
    for (int slot : done) {
        auto& b = *bodies_[size_t(slot)];
        b.interpolatedNow = true;
        b.interpVersion = b.tr->version();
    }
}

}  // namespace engine::detail
