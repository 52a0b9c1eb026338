/*
 * Decides which layers may touch and carries the answer into Bullet's broadphase. The 32 rows of
 * matrix_ are the shared state: row a, bit b says whether layers a and b collide, and both halves
 * are written together to keep it symmetric. Scene settings or setLayersCollide change the rows,
 * then refreshAllFilters copies them into the proxies of objects already in the world. Scene
 * gravity is read and applied in the same pass as the matrix.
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
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"

namespace engine::detail {

// ---------------------------------------------------------------------------
// Layers and scene settings

bool WorldImpl::pairAllowed(const FilterInfo& a, const FilterInfo& b) const {
    if (!layersCollide(a.layer, b.layer)) return false;
    if (a.body >= 0 && a.body == b.body) return false;  // a body's trigger and its own shape
    // A trigger needs a body on at least one side, so a trigger without one ignores static
    // colliders.
    if (a.trigger || b.trigger) return a.body >= 0 || b.body >= 0;
    if (a.kind == Kind::Dynamic || b.kind == Kind::Dynamic) return true;
    // With no dynamic side, a pair counts only if a side that has a body opted in: an opted-in
    // kinematic body meets a wall, but two static colliders never pair.
    return (a.optIn && a.body >= 0) || (b.optIn && b.body >= 0);
}

// A change made here lasts until applySceneSettings next rebuilds the matrix, for another scene or
// when forced.
void WorldImpl::setLayersCollide(int a, int b, bool on) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::warningf("physics: layers {} and {}: layers are 0..31", a, b);
        return;
    }
    // The old rows are kept for comparison, because a refresh touches every object in the world
    // and is wasted when the bit already had that value.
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
    // Unnamed layers are skipped, so an empty name finds nothing. With duplicate names the lowest
    // layer wins.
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
    // Settings are recognised by address and scene name, not by content, so an edit made in place
    // is picked up only with force.
    if (!force && key == sceneKey_ && scene.name() == sceneName_) return;
    sceneKey_ = key;
    sceneName_ = scene.name();
    std::string where = "scene \"" + scene.name() + "\": settings.physics";
    uint32_t m[32];
    // Starts from all layers colliding and the default gravity, so nothing carries over from the
    // previous scene.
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
                    // Rows that are absent or malformed stay all ones, but the symmetric pass can
                    // still clear bits in them: a lone row 0 with mask 1 also clears bit 0 in rows
                    // 1 to 31.
                    for (size_t i = 0; i < rows.size(); ++i) {
                        if (!rows[i].is_number_integer()) {
                            Log::errorf("{}.matrix[{}]: expected an integer bit mask", where, i);
                            continue;
                        }
                        // Reading 64 bits and then truncating accepts both -1 and 4294967295 as a
                        // full mask.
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
                    // Runs after the matrix, so it can only take pairs away. A bad entry is logged
                    // and skipped while the rest still apply.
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
    // Skipped when equal, since setGravity wakes the bodies that use gravity.
    if (g != gravity_) setGravity(g);
}

void WorldImpl::setGravity(const Vec3& g) {
    gravity_ = g;
    world_->setGravity(bt(g));
    // Bullet passes new world gravity only to active bodies, so each body that uses gravity is set
    // here too. Those in the world are then woken, or a sleeping one would hang where it rests.
    for (auto& b : bodies_)
        if (b && b->body && b->rb && b->rb->useGravity_) {
            b->body->setGravity(bt(g));
            if (b->inWorld) b->body->activate(true);
        }
}

void WorldImpl::refreshFilter(btCollisionObject* o, FilterInfo& f) {
    (void)f;
    // An object has a broadphase handle only while it is in the world.
    if (!o || !o->getBroadphaseHandle()) return;
    btBroadphaseProxy* p = o->getBroadphaseHandle();
    p->m_collisionFilterGroup = int(1u << f.layer);
    p->m_collisionFilterMask = int(matrix_[f.layer]);
    // Bullet keeps its own copy of group and mask in the proxy and drops the object's cached pairs
    // here, so both fields must be set before this call.
    world_->refreshBroadphaseProxy(o);
}

void WorldImpl::refreshAllFilters() {
    for (auto& b : bodies_)
        if (b && b->inWorld) refreshFilter(b->body.get(), b->filter);
    // Colliders with a collision object of their own have a separate proxy, which the body loop
    // does not reach.
    for (auto& c : colliders_)
        if (c && c->objectInWorld) refreshFilter(c->object.get(), c->filter);
}

void WorldImpl::onLayerChanged(SceneObject& o) {
    if (auto* rb = o.GetComponent<Rigidbody>(); rb && rb->world_ == this && rb->slot_ >= 0) {
        auto& b = *bodies_[size_t(rb->slot_)];
        // The record is updated even while the body is out of the world; only the proxy refresh
        // depends on being in it.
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

}  // namespace engine::detail
