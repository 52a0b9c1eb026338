#include "engine/physics/detail/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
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

namespace engine::detail {

namespace {

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

constexpr float kMinDim = 1e-4f;   // never scale a shape to 0: a NaN AABB silently disables the body
constexpr float kMaxRay = 1e4f;    // "infinite" rays stop at 10 km: keeps hit distances precise

// Layers and kinds decide which pairs the broadphase makes.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const WorldImpl& w) : w_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* f0 = static_cast<const FilterInfo*>(o0->getUserPointer());
        auto* f1 = static_cast<const FilterInfo*>(o1->getUserPointer());
        if (!f0 || !f1) return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) && (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
        return w_.pairAllowed(*f0, *f1);
    }

private:
    const WorldImpl& w_;
};

float volumeOf(const ColliderRec& c) {
    switch (c.desc.kind) {
        case ColliderKind::Box: return 8.f * c.halfExtents.x * c.halfExtents.y * c.halfExtents.z;
        case ColliderKind::Sphere: return 4.f / 3.f * Mathf::PI * c.radius * c.radius * c.radius;
        case ColliderKind::Capsule:
            return Mathf::PI * c.radius * c.radius * 2.f * c.halfHeight + 4.f / 3.f * Mathf::PI * c.radius * c.radius * c.radius;
    }
    return 1.f;
}

uint64_t fnv(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

btTransform lerpPose(const btTransform& a, const btTransform& b, float t) {
    btTransform r;
    r.setOrigin(a.getOrigin().lerp(b.getOrigin(), t));
    r.setRotation(a.getRotation().slerp(b.getRotation(), t));
    return r;
}

}  // namespace

struct WorldImpl::Event {
    bool trigger = false;
    Ref<Collider> self, other;
    std::vector<Handle> objects;  // this side's body object and collider object
    Collision collision;
};

// ---------------------------------------------------------------------------
// Construction

WorldImpl::WorldImpl(Engine& engine, PhysicsWorld& owner) : engine_(engine), owner_(owner) {
    settings_ = PhysicsSettings::fromJson(engine.settings("physics"), "settings \"physics\"");
    gravity_ = settings_.gravity;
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

    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(bt(gravity_));
    // Static objects are moved by hand (updateSingleAabb); sleeping ones need no new AABB each step.
    world_->setForceUpdateAllAabbs(false);
    world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    auto& si = world_->getSolverInfo();
    si.m_numIterations = std::max(1, settings_.solverIterations);
    si.m_erp = settings_.erp;
    si.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;

    applySceneSettings(true);
    hooks_.push_back(engine.addHook(Phase::FrameBegin, [this] { frameBegin(); }, -1000));
    hooks_.push_back(engine.addHook(Phase::FixedStep, [this] { step(); }, 0));
    hooks_.push_back(engine.addHook(Phase::EndOfFrame, [this] { endOfFrame(); }, -100));
    SceneObject::onLayerChanged().add(this, [this](SceneObject& o) { onLayerChanged(o); });
}

WorldImpl::~WorldImpl() {
    SceneObject::onLayerChanged().removeAll(this);
    for (int h : hooks_) engine_.removeHook(h);
    // Constraints before bodies, bodies before shapes.
    for (auto& j : joints_)
        if (j) dropConstraint(*j);
    for (auto& b : bodies_)
        if (b && b->inWorld) world_->removeRigidBody(b->body.get());
    for (auto& c : colliders_)
        if (c) destroyColliderObjects(*c);
    for (auto& b : bodies_)
        if (b && b->rb) b->rb->world_ = nullptr, b->rb->slot_ = -1;
    for (auto& c : colliders_)
        if (c && c->c) c->c->world_ = nullptr, c->c->slot_ = -1;
    for (auto& j : joints_)
        if (j && j->j) j->j->world_ = nullptr, j->j->slot_ = -1;
    bodies_.clear();
    world_.reset();
}

// ---------------------------------------------------------------------------
// Membership

namespace {

// A freed slot when there is one, else a new empty one at the end.
template <class Rec>
int takeSlot(std::vector<std::unique_ptr<Rec>>& recs, std::vector<int>& freeSlots) {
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
    rec->id = nextId_++;
    rec->com.setIdentity();
    rec->prev.setIdentity();
    if (rb.centerOfMass_ != Vec3(0)) rb.explicitCenterOfMass_ = true;
    bodies_[size_t(slot)] = std::move(rec);
    structureDirty_ = reattach_ = orderDirty_ = jointsDirty_ = true;
    return slot;
}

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

void WorldImpl::bodyChanged(int slot, unsigned what) {
    if (slot < 0 || slot >= int(bodies_.size()) || !bodies_[size_t(slot)]) return;
    bodies_[size_t(slot)]->dirty |= what;
    if (what & kRebuild) jointsDirty_ = orderDirty_ = true;
}

void WorldImpl::colliderChanged(int slot) {
    if (slot < 0 || slot >= int(colliders_.size()) || !colliders_[size_t(slot)]) return;
    auto& c = *colliders_[size_t(slot)];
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
// Layers and scene settings

bool WorldImpl::pairAllowed(const FilterInfo& a, const FilterInfo& b) const {
    if (!layersCollide(a.layer, b.layer)) return false;
    if (a.body >= 0 && a.body == b.body) return false;  // a body's trigger and its own shape
    if (a.trigger || b.trigger) return a.body >= 0 || b.body >= 0;
    if (a.kind == Kind::Dynamic || b.kind == Kind::Dynamic) return true;
    return (a.optIn && a.body >= 0) || (b.optIn && b.body >= 0);
}

void WorldImpl::setLayersCollide(int a, int b, bool on) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::warningf("physics: layers {} and {}: layers are 0..31", a, b);
        return;
    }
    uint32_t before[32];
    std::memcpy(before, matrix_, sizeof matrix_);
    if (on) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
    if (std::memcmp(before, matrix_, sizeof matrix_) != 0) refreshAllFilters();
}

int WorldImpl::layerByName(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!layerNames_[size_t(i)].empty() && layerNames_[size_t(i)] == name) return i;
    return -1;
}

std::string WorldImpl::layerName(int layer) const {
    return layer >= 0 && layer < 32 ? layerNames_[size_t(layer)] : std::string();
}

void WorldImpl::applySceneSettings(bool force) {
    Scene& scene = engine_.activeScene();
    const void* key = &scene.settings();
    if (!force && key == sceneKey_ && scene.name() == sceneName_) return;
    sceneKey_ = key;
    sceneName_ = scene.name();
    std::string where = "scene \"" + scene.name() + "\": settings.physics";
    uint32_t m[32];
    for (auto& r : m) r = ~0u;
    Vec3 g = settings_.gravity;
    const auto& s = scene.settings();
    if (s.is_object() && s.contains("physics")) {
        const auto& p = s["physics"];
        auto layerOf = [&](const nlohmann::json& v) -> int {
            if (v.is_number_integer()) {
                int n = v.get<int>();
                return n >= 0 && n < 32 ? n : -1;
            }
            if (v.is_string()) return layerByName(v.get<std::string>());
            return -1;
        };
        if (!p.is_object()) {
            Log::errorf("{}: expected an object", where);
        } else {
            if (p.contains("matrix")) {
                const auto& rows = p["matrix"];
                if (!rows.is_array() || rows.size() > 32) {
                    Log::errorf("{}.matrix: expected up to 32 row bit masks", where);
                } else {
                    for (size_t i = 0; i < rows.size(); ++i) {
                        if (!rows[i].is_number_integer()) {
                            Log::errorf("{}.matrix[{}]: expected an integer bit mask", where, i);
                            continue;
                        }
                        m[i] = uint32_t(rows[i].get<int64_t>());
                    }
                    // Keep it symmetric: a pair touches only when both rows say so.
                    for (int a = 0; a < 32; ++a)
                        for (int b = 0; b < 32; ++b)
                            if (!((m[a] >> b) & 1u) || !((m[b] >> a) & 1u)) m[a] &= ~(1u << b), m[b] &= ~(1u << a);
                }
            }
            if (p.contains("ignore")) {
                const auto& list = p["ignore"];
                if (!list.is_array()) {
                    Log::errorf("{}.ignore: expected a list of [layer, layer] pairs", where);
                } else {
                    for (size_t i = 0; i < list.size(); ++i) {
                        const auto& pr = list[i];
                        int a = pr.is_array() && pr.size() == 2 ? layerOf(pr[0]) : -1;
                        int b = pr.is_array() && pr.size() == 2 ? layerOf(pr[1]) : -1;
                        if (a < 0 || b < 0) {
                            Log::errorf("{}.ignore[{}]: expected [layer, layer] with layers 0..31 or layer names, got {}",
                                        where, i, pr.dump());
                            continue;
                        }
                        m[a] &= ~(1u << b);
                        m[b] &= ~(1u << a);
                    }
                }
            }
            if (p.contains("gravity")) {
                const auto& gv = p["gravity"];
                if (gv.is_array() && gv.size() == 3 && gv[0].is_number() && gv[1].is_number() && gv[2].is_number())
                    g = Vec3(gv[0].get<float>(), gv[1].get<float>(), gv[2].get<float>());
                else
                    Log::errorf("{}.gravity: expected [x, y, z]", where);
            }
        }
    }
    if (std::memcmp(m, matrix_, sizeof m) != 0) {
        std::memcpy(matrix_, m, sizeof m);
        refreshAllFilters();
    }
    if (g != gravity_) setGravity(g);
}

void WorldImpl::setGravity(const Vec3& g) {
    gravity_ = g;
    world_->setGravity(bt(g));
    for (auto& b : bodies_)
        if (b && b->body && b->rb && b->rb->useGravity_) {
            b->body->setGravity(bt(g));
            if (b->inWorld) b->body->activate(true);
        }
}

void WorldImpl::refreshFilter(btCollisionObject* o, FilterInfo& f) {
    (void)f;
    if (!o || !o->getBroadphaseHandle()) return;
    btBroadphaseProxy* p = o->getBroadphaseHandle();
    p->m_collisionFilterGroup = int(1u << f.layer);
    p->m_collisionFilterMask = int(matrix_[f.layer]);
    world_->refreshBroadphaseProxy(o);
}

void WorldImpl::refreshAllFilters() {
    for (auto& b : bodies_)
        if (b && b->inWorld) refreshFilter(b->body.get(), b->filter);
    for (auto& c : colliders_)
        if (c && c->objectInWorld) refreshFilter(c->object.get(), c->filter);
}

void WorldImpl::onLayerChanged(SceneObject& o) {
    if (auto* rb = o.GetComponent<Rigidbody>(); rb && rb->world_ == this && rb->slot_ >= 0) {
        auto& b = *bodies_[size_t(rb->slot_)];
        b.filter.layer = o.layer();
        if (b.inWorld) refreshFilter(b.body.get(), b.filter);
    }
    for (Collider* c : o.GetComponents<Collider>()) {
        if (c->world_ != this || c->slot_ < 0) continue;
        auto& r = *colliders_[size_t(c->slot_)];
        r.filter.layer = o.layer();
        if (r.objectInWorld) refreshFilter(r.object.get(), r.filter);
    }
}

// ---------------------------------------------------------------------------
// Shapes and bodies

btTransform WorldImpl::objectPose(const Transform& t) const {
    return btTransform(bt(t.rotation()), bt(t.position()));
}

void WorldImpl::setObjectPose(Transform& t, const btTransform& bodyPose, const btTransform& com) {
    btTransform o = bodyPose * com.inverse();
    t.setPositionAndRotation(vec(o.getOrigin()), quat(o.getRotation()));
}

void WorldImpl::makeShape(ColliderRec& c) {
    Vec3 s = glm::abs(c.tr->lossyScale());
    s = glm::max(s, Vec3(kMinDim));
    c.scale = c.tr->lossyScale();
    const ColliderShape& d = c.desc;
    std::unique_ptr<btCollisionShape> shape;
    switch (d.kind) {
        case ColliderKind::Box: {
            Vec3 h = glm::max(glm::abs(d.size) * s * 0.5f, Vec3(kMinDim));
            auto box = std::make_unique<btBoxShape>(bt(h));
            float minH = std::min({h.x, h.y, h.z});
            box->setMargin(std::min(settings_.defaultContactOffset, 0.1f * minH));
            c.halfExtents = h;
            c.thickness = minH;
            shape = std::move(box);
            break;
        }
        case ColliderKind::Sphere: {
            float r = std::max(std::fabs(d.radius) * std::max({s.x, s.y, s.z}), kMinDim);
            shape = std::make_unique<btSphereShape>(r);
            c.radius = c.thickness = r;
            break;
        }
        case ColliderKind::Capsule: {
            int a = std::clamp(d.direction, 0, 2);
            float r = std::max(std::fabs(d.radius) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]), kMinDim);
            float half = std::max(0.f, std::fabs(d.height) * s[a] * 0.5f - r);
            if (a == 0) shape = std::make_unique<btCapsuleShapeX>(r, 2 * half);
            else if (a == 1) shape = std::make_unique<btCapsuleShape>(r, 2 * half);
            else shape = std::make_unique<btCapsuleShapeZ>(r, 2 * half);
            c.radius = c.thickness = r;
            c.halfHeight = half;
            break;
        }
    }
    c.shapeDirty = false;
    c.shape = std::move(shape);
    c.shape->setUserIndex(c.slot);
}

int WorldImpl::bodyOwning(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->world_ == this && rb->slot_ >= 0 && bodies_[size_t(rb->slot_)] && bodies_[size_t(rb->slot_)]->rb)
                return rb->slot_;
        }
    }
    return -1;
}

void WorldImpl::destroyColliderObjects(ColliderRec& c) {
    if (c.objectInWorld) world_->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
    c.object.reset();
}

void WorldImpl::resolveAttachments() {
    reattach_ = false;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        auto* c = colliders_[i].get();
        if (!c || !c->c) continue;
        int owner = bodyOwning(*c->c);
        bool trig = c->c->isTrigger_;
        if (owner == c->body && !c->attachDirty && trig == c->trigger) continue;
        // Detach from the old owner.
        if (c->body >= 0 && c->body < int(bodies_.size()) && bodies_[size_t(c->body)]) {
            auto& b = *bodies_[size_t(c->body)];
            std::erase(b.solids, int(i));
            std::erase(b.triggers, int(i));
            b.dirty |= kRebuild;
        }
        c->desc = c->c->shape();
        c->desc.center = c->c->center_;
        {
            const ColliderShape& d = c->desc;
            bool bad = d.size.x < 0 || d.size.y < 0 || d.size.z < 0 || d.radius < 0 || d.height < 0;
            if (d.kind == ColliderKind::Capsule && (d.direction < 0 || d.direction > 2)) {
                Log::warningf("{}: capsule direction must be 0, 1 or 2, got {}; using {}", c->c->path(), d.direction,
                              std::clamp(d.direction, 0, 2));
            }
            if (bad) Log::warningf("{}: collider dimensions must not be negative; using their sizes", c->c->path());
        }
        c->trigger = trig;
        c->friction = std::sqrt(Mathf::Clamp01(c->c->friction_));  // Bullet multiplies the two sides
        c->restitution = std::sqrt(Mathf::Clamp01(c->c->bounciness_));
        c->body = owner;
        c->attachDirty = false;
        c->shapeDirty = true;
        if (owner >= 0) {
            auto& b = *bodies_[size_t(owner)];
            auto& list = trig ? b.triggers : b.solids;
            list.push_back(int(i));
            std::sort(list.begin(), list.end(), [this](int x, int y) { return colliders_[size_t(x)]->id < colliders_[size_t(y)]->id; });
            b.dirty |= kRebuild;
            if (!trig) destroyColliderObjects(*c);
        } else {
            buildStaticOrTrigger(*c, int(i));
        }
    }
}

void WorldImpl::buildStaticOrTrigger(ColliderRec& c, int slot) {
    std::unique_ptr<btCollisionShape> old;
    if (c.shapeDirty || !c.shape || c.scale != c.tr->lossyScale()) {
        old = std::move(c.shape);
        makeShape(c);
    }
    if (c.objectInWorld) world_->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    c.filter = {};
    c.filter.layer = c.tr->gameObject().layer();
    c.filter.trigger = c.trigger;
    c.filter.collider = slot;
    c.filter.body = c.body;
    btTransform pose(bt(c.tr->rotation()), bt(c.tr->TransformPoint(c.desc.center)));
    if (c.body >= 0) {
        auto& b = *bodies_[size_t(c.body)];
        c.filter.kind = b.kind;
        c.filter.optIn = b.filter.optIn;
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        btTransform bodyPose = objectPose(*b.tr) * b.com;
        c.local = bodyPose.inverse() * pose;
        c.objLocal = objectPose(*b.tr).inverse() * pose;
        o.setWorldTransform(pose);
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        c.filter.kind = Kind::Static;
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        c.local.setIdentity();
        o.setWorldTransform(pose);
        o.forceActivationState(ISLAND_SLEEPING);
    }
    o.setCollisionFlags(flags);
    o.setFriction(c.friction);
    o.setRestitution(c.restitution);
    o.setUserPointer(&c.filter);
    o.setUserIndex(slot);
    world_->addCollisionObject(&o, int(1u << c.filter.layer), int(matrix_[c.filter.layer]));
    c.objectInWorld = true;
    c.version = c.tr->version();
}

void WorldImpl::updateStaticPose(ColliderRec& c) {
    if (c.scale != c.tr->lossyScale()) {
        int slot = c.filter.collider;
        buildStaticOrTrigger(c, slot);
        return;
    }
    c.object->setWorldTransform(btTransform(bt(c.tr->rotation()), bt(c.tr->TransformPoint(c.desc.center))));
    world_->updateSingleAabb(c.object.get());
    c.version = c.tr->version();
}

void WorldImpl::rebuildBody(BodyRec& b, int slot) {
    Rigidbody& rb = *b.rb;
    if (!(rb.mass_ > 0) || !std::isfinite(rb.mass_)) {
        Log::errorf("{}: Rigidbody mass must be a positive number, got {}; using 1", rb.path(), rb.mass_);
        rb.mass_ = 1;
    }
    const bool kinematic = rb.isKinematic_;
    const Kind kind = kinematic ? Kind::Kinematic : Kind::Dynamic;
    const bool full = !b.inWorld || kind != b.kind || !b.body;
    std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // old shapes die after the body lets go of them
    std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);

    if (full && b.inWorld) {
        world_->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    b.dirty = 0;
    b.kind = kind;
    b.scale = b.tr->lossyScale();
    btTransform obj = objectPose(*b.tr);
    btTransform objInv = obj.inverse();

    std::vector<btTransform> locals;  // solids' poses in the object frame
    b.thickness = 1e30f;
    for (int ci : b.solids) {
        auto& c = *colliders_[size_t(ci)];
        if (c.shapeDirty || !c.shape || c.scale != c.tr->lossyScale()) {
            graveyard.push_back(std::move(c.shape));
            makeShape(c);
        }
        btTransform pose(bt(c.tr->rotation()), bt(c.tr->TransformPoint(c.desc.center)));
        locals.push_back(objInv * pose);
        c.objLocal = locals.back();
        b.thickness = std::min(b.thickness, c.thickness);
        c.version = c.tr->version();
    }
    if (b.solids.empty()) b.thickness = 0.5f;
    b.foreign = false;
    for (int ci : b.solids) b.foreign |= colliders_[size_t(ci)]->tr != b.tr;
    for (int ci : b.triggers) b.foreign |= colliders_[size_t(ci)]->tr != b.tr;

    btCollisionShape* root = nullptr;
    btTransform com;
    com.setIdentity();
    btVector3 inertia(0, 0, 0);
    const float mass = std::max(rb.mass_, 1e-4f);
    if (b.solids.size() == 1 && !rb.explicitCenterOfMass_) {
        // One collider: its own primitive, framed at its centre (cheaper, and CCD needs a convex shape).
        root = colliders_[size_t(b.solids[0])]->shape.get();
        com = locals[0];
        colliders_[size_t(b.solids[0])]->local.setIdentity();
        if (!kinematic) root->calculateLocalInertia(mass, inertia);
    } else if (b.solids.empty()) {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        root = b.empty.get();
        if (rb.explicitCenterOfMass_) com.setOrigin(bt(rb.centerOfMass_));
        inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5 m sphere's
    } else {
        // Compound framed at the principal axes (its own inertia guess is an AABB's).
        float total = 0;
        std::vector<btScalar> masses;
        for (int ci : b.solids) masses.push_back(volumeOf(*colliders_[size_t(ci)])), total += masses.back();
        for (auto& m : masses) m = total > 0 ? m / total * mass : mass / float(masses.size());
        btCompoundShape probe(false, int(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) probe.addChildShape(locals[i], colliders_[size_t(b.solids[i])]->shape.get());
        btTransform principal;
        probe.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        com = principal;
        if (rb.explicitCenterOfMass_) com.setOrigin(bt(rb.centerOfMass_));
        b.compound = std::make_unique<btCompoundShape>(false, int(b.solids.size()));
        btTransform comInv = com.inverse();
        for (size_t i = 0; i < b.solids.size(); ++i) {
            auto& c = *colliders_[size_t(b.solids[i])];
            c.local = comInv * locals[i];
            b.compound->addChildShape(c.local, c.shape.get());
        }
        root = b.compound.get();
        if (kinematic) inertia.setZero();
    }
    if (!(com == b.com)) ++b.comVersion;
    b.com = com;

    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.f : mass, nullptr, root, inertia);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        btCollisionShape* prevRoot = b.body->getCollisionShape();
        b.body->setCollisionShape(root);
        if (!full && prevRoot != root && b.body->getBroadphaseHandle())
            world_->getPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), dispatcher_.get());
        b.body->setMassProps(kinematic ? 0.f : mass, inertia);
    }
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    body.setDamping(0, 0);  // drag is ours: Bullet's damping cannot express more than 1 per second
    body.setSleepingThresholds(settings_.linearSleepThreshold, settings_.angularSleepThreshold);
    if (!b.solids.empty()) {
        auto& c0 = *colliders_[size_t(b.solids[0])];
        body.setFriction(c0.friction);
        body.setRestitution(c0.restitution);
    } else {
        body.setFriction(std::sqrt(settings_.defaultFriction));
        body.setRestitution(0);
    }
    btTransform pose = obj * com;
    if (full) {
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
    } else {
        // Reshaped in place: a kinematic body keeps its previous pose, so the
        // step derives the velocity of its (moving) centre.
        body.setWorldTransform(pose);
        if (!kinematic) body.setInterpolationWorldTransform(pose);
    }
    b.filter.layer = b.tr->gameObject().layer();
    b.filter.kind = kind;
    b.filter.optIn = rb.reportKinematicContacts_;
    b.filter.body = slot;
    b.filter.collider = -1;
    body.setUserPointer(&b.filter);
    body.setUserIndex(slot);
    if (rb.useGravity_) body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (!kinematic && rb.collisionDetectionMode_ != CollisionDetectionMode::Discrete) {
        body.setCcdMotionThreshold(0.5f * b.thickness);
        body.setCcdSweptSphereRadius(0.8f * b.thickness);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
    if (full) {
        world_->addRigidBody(&body, int(1u << b.filter.layer), int(matrix_[b.filter.layer]));
        b.inWorld = true;
    } else {
        world_->updateSingleAabb(&body);
    }
    body.setGravity(rb.useGravity_ && !kinematic ? bt(gravity_) : btVector3(0, 0, 0));
    if (kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        if (full) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    if (b.hasVelocity) body.setLinearVelocity(b.setVel), b.hasVelocity = false;
    if (b.hasAngularVelocity) body.setAngularVelocity(b.setAngVel), b.hasAngularVelocity = false;
    b.version = b.tr->version();
    b.prev = pose;
    // Trigger colliders of this body: separate objects that follow it.
    for (int ci : b.triggers) {
        auto& c = *colliders_[size_t(ci)];
        buildStaticOrTrigger(c, ci);
    }
    jointsDirty_ = true;
}

void WorldImpl::updateTriggers(BodyRec& b) {
    if (b.triggers.empty()) return;
    const btTransform& pose = b.body->getWorldTransform();
    for (int ci : b.triggers) {
        auto& c = *colliders_[size_t(ci)];
        if (c.object) c.object->setWorldTransform(pose * c.local);
    }
}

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
                if (colliders_[size_t(ci)]) colliders_[size_t(ci)]->body = -2;  // owner gone
            for (int ci : b->triggers)
                if (colliders_[size_t(ci)]) colliders_[size_t(ci)]->body = -2;
            b.reset();
            freeBodies_.push_back(int(i));
            reattach_ = true;
        }
        for (size_t i = 0; i < colliders_.size(); ++i) {
            auto& c = colliders_[i];
            if (!c || c->c) continue;
            if (c->body >= 0 && bodies_[size_t(c->body)]) {
                auto& b = *bodies_[size_t(c->body)];
                std::erase(b.solids, int(i));
                std::erase(b.triggers, int(i));
                b.dirty |= kRebuild;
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
        }
    }
    if (reattach_) resolveAttachments();
    if (orderDirty_) computeOrder();
    // Bodies enter Bullet in creation order (solver and broadphase order follow it).
    for (size_t s = 0; s < bodies_.size(); ++s) {
        if (!bodies_[s] || !bodies_[s]->rb) continue;
        int slot = int(s);
        auto& b = *bodies_[s];
        if (b.dirty & kRebuild || !b.inWorld) {
            rebuildBody(b, slot);
            continue;
        }
        if (b.dirty) {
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
    }
    followTransforms();
    if (jointsDirty_) syncJoints();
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
    for (auto& c : colliders_) {
        if (!c || !c->c || c->body >= 0 || !c->objectInWorld) continue;
        if (c->tr->version() != c->version) updateStaticPose(*c);
    }
}

// A kinematic body that moves more than half its thickness in a step (a
// fist covering metres in a few steps) is swept from its last pose to the
// new one: whatever it passes through counts as touched this step, and
// dynamic bodies in the way are given at least its speed along the motion.
// Stretching by scale needs no sweep: the stretched shape covers the path.
void WorldImpl::sweepKinematic(BodyRec& b, const btTransform& from, const btTransform& to) {
    if (b.solids.size() != 1 || !b.body->getCollisionShape()->isConvex()) return;
    btVector3 d = to.getOrigin() - from.getOrigin();
    float reach = b.thickness;
    const auto& c = *colliders_[size_t(b.solids[0])];
    if (c.desc.kind == ColliderKind::Box) reach = c.halfExtents.length();
    else if (c.desc.kind == ColliderKind::Capsule) reach = c.radius + c.halfHeight;
    // Most kinematic bodies (animated limbs) move a little each step: tell
    // that from the bases directly, as cos(angle) = (trace(A^T B) - 1) / 2,
    // and first by the bound angle <= pi sin(angle / 2), which needs no acos.
    const float half = 0.5f * b.thickness, dist = d.length();
    if (dist <= half) {
        const btMatrix3x3 &A = from.getBasis(), &B = to.getBasis();
        float cosAngle = std::clamp((A[0].dot(B[0]) + A[1].dot(B[1]) + A[2].dot(B[2]) - 1.f) * 0.5f, -1.f, 1.f);
        if (dist + Mathf::PI * std::sqrt(0.5f * (1.f - cosAngle)) * reach <= half) return;
        if (dist + std::acos(cosAngle) * reach <= half) return;
    }

    struct Sweep final : btCollisionWorld::ConvexResultCallback {
        const WorldImpl* w;
        const btCollisionObject* self;
        const FilterInfo* info;
        struct Hit {
            const btCollisionObject* o;
            int child;
            btVector3 point, normal;
        };
        std::vector<Hit> hits;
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
    } cb;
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

// ---------------------------------------------------------------------------
// Joints

void WorldImpl::dropConstraint(JointRec& j) {
    if (j.c) {
        world_->removeConstraint(j.c.get());
        j.c.reset();
    }
}

void WorldImpl::syncJoints() {
    jointsDirty_ = false;
    for (size_t i = 0; i < joints_.size(); ++i) {
        auto* j = joints_[i].get();
        if (!j || !j->j) continue;
        CharacterJoint& cj = *j->j;
        auto* own = cj.GetComponent<Rigidbody>();
        int ownSlot = own && own->world_ == this ? own->slot_ : -1;
        Rigidbody* other = cj.connectedBody_.get();
        int otherSlot = other && other->world_ == this ? other->slot_ : -1;
        bool ok = ownSlot >= 0 && bodies_[size_t(ownSlot)] && bodies_[size_t(ownSlot)]->inWorld &&
                  (!other || (otherSlot >= 0 && bodies_[size_t(otherSlot)] && bodies_[size_t(otherSlot)]->inWorld)) &&
                  ownSlot != otherSlot;
        if (!ok) {
            if (!own && !j->warned) {
                Log::warningf("{}: CharacterJoint needs a Rigidbody on its object", cj.path());
                j->warned = true;
            }
            dropConstraint(*j);
            continue;
        }
        auto& a = *bodies_[size_t(ownSlot)];
        uint32_t otherId = otherSlot >= 0 ? bodies_[size_t(otherSlot)]->id : 0;
        if (j->dirty || !j->haveFrames || j->own != ownSlot || j->other != otherSlot || j->ownId != a.id ||
            j->otherId != otherId) {
            dropConstraint(*j);
            j->own = ownSlot;
            j->other = otherSlot;
            j->ownId = a.id;
            j->otherId = otherId;
            buildJoint(*j, int(i));
            j->dirty = false;
        } else if (j->c) {
            uint32_t oc = otherSlot >= 0 ? bodies_[size_t(otherSlot)]->comVersion : 0;
            if (j->ownCom != a.comVersion || j->otherCom != oc) {
                btTransform fa = otherSlot >= 0 ? bodies_[size_t(otherSlot)]->com.inverse() * j->frameOther : j->frameOther;
                btTransform fb = a.com.inverse() * j->frameOwn;
                j->c->setFrames(fa, fb);
                j->ownCom = a.comVersion;
                j->otherCom = oc;
            }
        }
        if (j->c) {
            bool anyDynamic = a.kind == Kind::Dynamic || (otherSlot >= 0 && bodies_[size_t(otherSlot)]->kind == Kind::Dynamic);
            // Two kinematic ends have nothing to solve (an alive opponent's limbs).
            if (j->c->isEnabled() != anyDynamic) j->c->setEnabled(anyDynamic);
        }
    }
}

void WorldImpl::buildJoint(JointRec& j, int slot) {
    (void)slot;
    CharacterJoint& cj = *j.j;
    auto& a = *bodies_[size_t(j.own)];
    BodyRec* o = j.other >= 0 ? bodies_[size_t(j.other)].get() : nullptr;
    Transform& ta = *a.tr;
    // The joint frame in world space at rest: x twist axis, z swing1 axis (swingAxis), y swing2 axis.
    Vec3 x = ta.rotation() * cj.axis_;
    Vec3 z = ta.rotation() * cj.swingAxis_;
    if (glm::length(x) < 1e-6f) x = ta.rotation() * Vec3(1, 0, 0);
    x = glm::normalize(x);
    z = z - x * glm::dot(z, x);
    if (glm::length(z) < 1e-6f) {
        z = glm::cross(x, std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
    }
    z = glm::normalize(z);
    Vec3 y = glm::cross(z, x);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btTransform frame(basis, bt(ta.TransformPoint(cj.anchor_)));
    // Bullet's twist range is symmetric: turn the connected end's frame to the middle of ours.
    float lo = std::min(cj.lowTwistLimit_, cj.highTwistLimit_), hi = std::max(cj.lowTwistLimit_, cj.highTwistLimit_);
    float mid = 0.5f * (lo + hi) * Mathf::Deg2Rad;
    float twistSpan = 0.5f * (hi - lo) * Mathf::Deg2Rad;
    btTransform frameOther = frame;
    frameOther.setBasis(frame.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
    if (!cj.autoConfigureConnectedAnchor_) {
        Vec3 p = o ? o->tr->TransformPoint(cj.connectedAnchor_) : cj.connectedAnchor_;
        frameOther.setOrigin(bt(p));
    }
    j.frameOwn = objectPose(ta).inverse() * frame;
    j.frameOther = o ? objectPose(*o->tr).inverse() * frameOther : frameOther;
    j.haveFrames = true;
    btTransform fb = a.com.inverse() * j.frameOwn;
    btTransform fa = o ? o->com.inverse() * j.frameOther : j.frameOther;
    btRigidBody& ra = o ? *o->body : btTypedConstraint::getFixedBody();
    j.c = std::make_unique<btConeTwistConstraint>(ra, *a.body, fa, fb);
    auto span = [](float deg) { return std::max(0.f, std::fabs(deg)) * Mathf::Deg2Rad; };
    j.c->setLimit(span(cj.swing1Limit_), span(cj.swing2Limit_), twistSpan);
    // A little give at the angular limits: hard limits kick a resting limb
    // back and forth and the ragdoll never sleeps.
    for (int ax = 3; ax < 6; ++ax) j.c->setParam(BT_CONSTRAINT_CFM, settings_.jointAngularCfm, ax);
    world_->addConstraint(j.c.get(), !cj.enableCollision_);
    j.ownCom = a.comVersion;
    j.otherCom = o ? o->comVersion : 0;
    a.body->activate(true);
    if (o && o->kind == Kind::Dynamic) o->body->activate(true);
}

bool WorldImpl::jointConnected(int slot) const {
    if (slot < 0 || slot >= int(joints_.size()) || !joints_[size_t(slot)]) return false;
    return joints_[size_t(slot)]->c != nullptr;
}

// ---------------------------------------------------------------------------
// Body state

Vec3 WorldImpl::velocity(int slot) const {
    if (slot < 0 || !bodies_[size_t(slot)]) return Vec3(0);
    auto& b = *bodies_[size_t(slot)];
    if (!b.body) return b.hasVelocity ? vec(b.setVel) : Vec3(0);
    return vec(b.body->getLinearVelocity());
}

void WorldImpl::setVelocity(int slot, const Vec3& v) {
    if (slot < 0 || !bodies_[size_t(slot)]) return;
    auto& b = *bodies_[size_t(slot)];
    if (b.rb->isKinematic_) return;  // kinematic bodies move by their transforms
    if (b.body && b.kind == Kind::Dynamic && !(b.dirty & kRebuild)) {
        b.body->setLinearVelocity(bt(v));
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
        case ForceMode::Acceleration: b.dw += bt(t) * engine_.fixedDeltaTime(); break;
        case ForceMode::Impulse: b.torqueImpulse += bt(t); break;  // needs the inertia at the step
        case ForceMode::VelocityChange: b.dw += bt(t); break;
    }
    b.pending = true;
}

Vec3 WorldImpl::centerOfMass(int slot) {
    if (slot < 0 || !bodies_[size_t(slot)]) return Vec3(0);
    auto& b = *bodies_[size_t(slot)];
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
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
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
    int owner = bodyOwning(*c->c);
    return owner >= 0 ? bodies_[size_t(owner)]->rb : nullptr;
}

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
    std::vector<Event> events;
    collectContacts(events);
    if (!events.empty()) dispatch(events);
}

void WorldImpl::writeBack() {
    for (int slot : order_) {
        auto& b = *bodies_[size_t(slot)];
        if (!b.inWorld || !b.rb) continue;
        if (b.kind != Kind::Dynamic || !b.body->isActive()) {
            b.moved = false;
            continue;
        }
        setObjectPose(*b.tr, b.body->getWorldTransform(), b.com);
        b.moved = true;
        b.version = b.tr->version();
        for (auto* list : {&b.solids, &b.triggers})
            for (int ci : *list) {
                auto& c = *colliders_[size_t(ci)];
                c.version = c.tr == b.tr ? b.version : c.tr->version();
            }
    }
}

int WorldImpl::colliderOf(const btCollisionObject* o, int childIndex) const {
    auto* f = static_cast<const FilterInfo*>(o->getUserPointer());
    if (!f) return -1;
    if (f->collider >= 0) return f->collider;
    const btCollisionShape* s = o->getCollisionShape();
    if (s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* cs = static_cast<const btCompoundShape*>(s);
        if (childIndex < 0 || childIndex >= cs->getNumChildShapes()) {
            if (cs->getNumChildShapes() == 1) childIndex = 0;
            else return -1;
        }
        return cs->getChildShape(childIndex)->getUserIndex();
    }
    if (s->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return -1;
    return s->getUserIndex();
}

void WorldImpl::collectContacts(std::vector<Event>& out) {
    struct Touch {
        uint64_t key;
        int manifold, point;
        int c0, c1;  // colliders of the manifold's body0 and body1
    };
    std::vector<Touch> touches;
    touches.reserve(touchReserve_);
    const int n = dispatcher_->getNumManifolds();
    // Touching: overlapping, or pushed apart by the solver this step (a fast
    // body stopped by a predictive contact never overlaps). Separated points
    // that did nothing are not touches.
    auto touching = [](const btManifoldPoint& pt) { return pt.getDistance() <= 0 || pt.getAppliedImpulse() > 0; };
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
            uint64_t a = r0->id, b = r1->id;
            touches.push_back({a < b ? (a << 32 | b) : (b << 32 | a), i, perPoint ? k : -1, c0, c1});
            if (!perPoint) break;
        }
    }
    // Touches found by sweeping fast kinematic bodies along their motion.
    for (size_t i = 0; i < swept_.size(); ++i) {
        auto& sw = swept_[i];
        auto* r0 = colliders_[size_t(sw.c0)].get();
        auto* r1 = colliders_[size_t(sw.c1)].get();
        if (!r0 || !r1 || !r0->c || !r1->c || sw.c0 == sw.c1) continue;
        uint64_t a = r0->id, b = r1->id;
        touches.push_back({a < b ? (a << 32 | b) : (b << 32 | a), n + int(i), 0, sw.c0, sw.c1});
    }
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        if (x.key != y.key) return x.key < y.key;
        if (x.manifold != y.manifold) return x.manifold < y.manifold;
        return x.point < y.point;
    });
    curPairs_.clear();
    for (auto& t : touches)
        if (curPairs_.empty() || curPairs_.back() != t.key) curPairs_.push_back(t.key);

    size_t p = 0;
    for (size_t i = 0; i < touches.size();) {
        size_t j = i;
        while (j < touches.size() && touches[j].key == touches[i].key) ++j;
        uint64_t key = touches[i].key;
        while (p < prevPairs_.size() && prevPairs_[p] < key) ++p;
        bool isNew = p >= prevPairs_.size() || prevPairs_[p] != key;
        if (isNew) {
            // Side A: the collider with the lower id.
            const Touch& first = touches[i];
            auto* m0 = colliders_[size_t(first.c0)].get();
            auto* m1 = colliders_[size_t(first.c1)].get();
            bool swap = m0->id > m1->id;
            int ca = swap ? first.c1 : first.c0, cb = swap ? first.c0 : first.c1;
            ColliderRec& A = *colliders_[size_t(ca)];
            ColliderRec& B = *colliders_[size_t(cb)];
            auto kindOf = [&](const ColliderRec& c) { return c.body >= 0 ? bodies_[size_t(c.body)]->kind : Kind::Static; };
            auto optIn = [&](const ColliderRec& c) { return c.body >= 0 && bodies_[size_t(c.body)]->filter.optIn; };
            bool trigger = A.trigger || B.trigger;
            bool dynamic = kindOf(A) == Kind::Dynamic || kindOf(B) == Kind::Dynamic;
            bool tellA = trigger || dynamic || optIn(A);
            bool tellB = trigger || dynamic || optIn(B);
            if (trigger && A.body < 0 && B.body < 0) tellA = tellB = false;
            auto velAt = [&](const ColliderRec& c, const btVector3& at) {
                if (c.body < 0) return btVector3(0, 0, 0);
                auto& b = *bodies_[size_t(c.body)];
                btVector3 v = b.kind == Kind::Dynamic ? b.preVel : b.body->getLinearVelocity();
                btVector3 w = b.kind == Kind::Dynamic ? b.preAngVel : b.body->getAngularVelocity();
                btVector3 r = at - (b.kind == Kind::Dynamic ? b.prev.getOrigin() : b.body->getWorldTransform().getOrigin());
                return v + w.cross(r);
            };
            auto sideObjects = [&](const ColliderRec& c) {
                std::vector<Handle> objs;
                if (c.body >= 0) objs.push_back(bodies_[size_t(c.body)]->rb->gameObject().handle());
                Handle own = c.c->gameObject().handle();
                if (objs.empty() || objs[0] != own) objs.push_back(own);
                return objs;
            };
            auto makeEvent = [&](ColliderRec& self, ColliderRec& other) {
                Event e;
                e.trigger = trigger;
                e.self = Ref<Collider>(self.c);
                e.other = Ref<Collider>(other.c);
                e.objects = sideObjects(self);
                if (!trigger) {
                    Collision& col = e.collision;
                    col.collider = Ref<Collider>(other.c);
                    col.thisCollider = Ref<Collider>(self.c);
                    Rigidbody* orb = other.body >= 0 ? bodies_[size_t(other.body)]->rb : nullptr;
                    col.rigidbody = Ref<Rigidbody>(orb);
                    SceneObject* go = orb ? &orb->gameObject() : &other.c->gameObject();
                    col.gameObject = Ref<SceneObject>(go);
                    col.transform = Ref<Transform>(&go->transform());
                    for (size_t k = i; k < j; ++k) {
                        const Touch& t = touches[k];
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
                                if (!touching(pt)) continue;
                                add(pt.m_positionWorldOnB, pt.m_positionWorldOnA, pt.m_normalWorldOnB, pt.getDistance());
                            }
                        } else {
                            const auto& sw = swept_[size_t(t.manifold - n)];
                            add(sw.point, sw.point, sw.normalOn1, 0);
                        }
                    }
                    btVector3 at = bt(col.contacts.front().point);
                    col.relativeVelocity = vec(velAt(other, at) - velAt(self, at));
                }
                out.push_back(std::move(e));
            };
            if (tellA) makeEvent(A, B);
            if (tellB) makeEvent(B, A);
        }
        i = j;
    }
    prevPairs_.swap(curPairs_);
    swept_.clear();
    touchReserve_ = std::max(touchReserve_, touches.size());
}

void WorldImpl::dispatch(std::vector<Event>& events) {
    std::vector<Handle> comps;
    for (auto& e : events) {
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
}

// ---------------------------------------------------------------------------
// Interpolation for rendering

void WorldImpl::frameBegin() {
    sinceStep_ += double(engine_.deltaTime());
    // Put the stepped poses back, unless someone moved the object since.
    std::vector<int> restore;
    for (int slot : order_) {
        if (slot >= int(bodies_.size()) || !bodies_[size_t(slot)]) continue;
        auto& b = *bodies_[size_t(slot)];
        if (!b.interpolatedNow) continue;
        b.interpolatedNow = false;
        if (b.rb && b.inWorld && b.tr->version() == b.interpVersion) restore.push_back(slot);
    }
    for (int slot : restore) {
        auto& b = *bodies_[size_t(slot)];
        setObjectPose(*b.tr, b.body->getWorldTransform(), b.com);
    }
    for (int slot : restore) bodies_[size_t(slot)]->version = bodies_[size_t(slot)]->tr->version();
}

void WorldImpl::endOfFrame() {
    const float dt = engine_.fixedDeltaTime();
    if (sinceStep_ > dt) sinceStep_ = dt;
    if (!engine_.renderEnabled()) return;
    float alpha = dt > 0 ? float(sinceStep_ / dt) : 1.f;
    alpha = Mathf::Clamp01(alpha);
    std::vector<int> done;
    for (int slot : order_) {
        if (slot >= int(bodies_.size()) || !bodies_[size_t(slot)]) continue;
        auto& b = *bodies_[size_t(slot)];
        if (!b.rb || !b.inWorld || !b.moved || b.kind != Kind::Dynamic ||
            b.rb->interpolation_ != RigidbodyInterpolation::Interpolate || b.tr->version() != b.version)
            continue;
        setObjectPose(*b.tr, lerpPose(b.prev, b.body->getWorldTransform(), alpha), b.com);
        done.push_back(slot);
    }
    for (int slot : done) {
        auto& b = *bodies_[size_t(slot)];
        b.interpolatedNow = true;
        b.interpVersion = b.tr->version();
    }
}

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

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* f = static_cast<const FilterInfo*>(o->getUserPointer());
        if (!f) return false;
        if (!((mask >> f->layer) & 1u)) return false;
        return hitTriggers || !f->trigger;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        int c = colliderOf(r.m_collisionObject, child);
        if (c < 0) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (all) {
            hits.push_back({float(r.m_hitFraction), c, n});
            return m_closestHitFraction;
        }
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
    h.normal = glm::length(vec(normal)) > 0 ? glm::normalize(vec(normal)) : Vec3(0);
    h.distance = distance;
    h.collider = Ref<Collider>(c.c);
    Rigidbody* rb = c.body >= 0 && bodies_[size_t(c.body)] ? bodies_[size_t(c.body)]->rb : nullptr;
    h.rigidbody = Ref<Rigidbody>(rb);
    h.transform = Ref<Transform>(rb ? &rb->transform() : &c.c->transform());
}

bool WorldImpl::castRay(const Vec3& origin, const Vec3& dir, float maxDistance, int mask, QueryTriggerInteraction q,
                        bool all, RayCallback& cb, btVector3& from, btVector3& to, float& dist) {
    if (settings_.autoSyncTransforms && !stepping_) sync();
    float len = glm::length(dir);
    if (!(len > 0) || !(maxDistance > 0)) return false;
    Vec3 d = dir / len;
    dist = std::min(maxDistance, kMaxRay);
    from = bt(origin);
    to = bt(origin + d * dist);
    cb.w = this;
    cb.mask = uint32_t(mask);
    cb.hitTriggers = q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && settings_.queriesHitTriggers);
    cb.all = all;
    cb.colliderOf = [this](const btCollisionObject* o, int child) { return colliderOf(o, child); };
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
    if (cb.hits.empty()) return false;
    auto& h = cb.hits[0];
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
        return colliders_[size_t(a.collider)]->id < colliders_[size_t(b.collider)]->id;
    });
    for (auto& h : cb.hits) {
        RaycastHit r;
        fillHit(r, h.collider, from.lerp(to, h.fraction), h.normal, h.fraction * dist);
        out.push_back(r);
    }
    return out;
}

uint64_t WorldImpl::stateHash() {
    std::vector<const BodyRec*> list;
    for (auto& b : bodies_)
        if (b && b->rb && b->inWorld) list.push_back(b.get());
    std::sort(list.begin(), list.end(), [](const BodyRec* a, const BodyRec* b) { return a->id < b->id; });
    uint64_t h = 1469598103934665603ull;
    for (const BodyRec* b : list) {
        const btTransform& t = b->body->getWorldTransform();
        btQuaternion q = t.getRotation();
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
            pose = bodies_[size_t(c.body)]->body->getWorldTransform() * c.local;
        } else {
            continue;
        }
        btScalar m[16];
        pose.getOpenGLMatrix(m);
        d.pose = glm::make_mat4(m);
        if (c.trigger) d.state = PhysicsDebugShape::State::Trigger;
        else if (c.body < 0) d.state = PhysicsDebugShape::State::Static;
        else {
            auto& b = *bodies_[size_t(c.body)];
            d.state = b.kind == Kind::Kinematic ? PhysicsDebugShape::State::Kinematic
                      : b.body->isActive()      ? PhysicsDebugShape::State::Dynamic
                                                : PhysicsDebugShape::State::Sleeping;
        }
        out.push_back(d);
    }
    return out;
}

}  // namespace engine::detail
