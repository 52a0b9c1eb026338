#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsDebugShape.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/WorldCensus.h"

namespace engine {

class Engine;
namespace detail {
class WorldImpl;
}

// Which colliders a query sees.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// The per-engine physics world (`engine.service<PhysicsWorld>()`), on Bullet.
//
// Each fixed step (Phase::FixedStep, after FixedUpdate): pending setting
// changes and forces are applied, kinematic bodies take their transforms'
// poses, the world steps 0.02 s once, dynamic bodies write their poses back
// (parents before children), and pairs that started touching raise
// OnCollisionEnter / OnTriggerEnter on both sides' components, dispatched
// over a snapshot so callbacks may destroy or disable anything.
//
// Rendering: when the engine renders (renderEnabled), interpolating bodies'
// transforms hold a pose between their last two steps from Phase::EndOfFrame
// until the next frame begins, when the stepped poses are put back. Game
// code (FixedUpdate, Update, LateUpdate) therefore always reads the stepped
// pose and the renderer reads the smooth one; headless runs skip it. What
// moving a body there and back stamps below it (child bodies, colliders) is
// taken as unmoved, so a drawn run steps exactly as a headless one.
//
// Fast movers: a dynamic body with collisionDetectionMode Continuous uses
// Bullet's swept-sphere CCD (projectiles: set it on their templates); a
// kinematic body with one collider that moves more than half its thickness
// in a step is swept from its last pose to the new one, and what it passes
// through counts as touched (and is carried along). A collider stretched by
// scale needs neither: the stretched shape covers the path it grew over.
//
// Contacts: a pair starts touching when a manifold point overlaps or the
// solver pushed on it; pairs are keyed by (collider, collider).
//
// Collision layers: the active scene's settings["physics"] may hold
//   {"ignore": [[6, 7], [7, 7], ["Hazard", "Default"]]}  pairs that never touch, or
//   {"matrix": [row0, ..., row31]}  32 bit masks, bit b of row a = a and b touch
//   (both forms may be combined: the matrix first, then the ignores),
// and "gravity": [x, y, z]. Layer names come from the engine settings
// section "physics": {"layers": {"6": "Hazard", ...}}. Everything touches
// by default. SceneObject::setLayer refilters the object's body at once.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;

    const PhysicsSettings& settings() const;
    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    bool layersCollide(int a, int b) const;
    void setLayersCollide(int a, int b, bool collide);

    // Closest hit along origin + t dir, t in (0, maxDistance], against
    // colliders whose object's layer is in layerMask.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider hit, nearest first.
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // FNV-1a over every body's pose and velocities in creation order; two
    // runs of the same scene give the same value after the same steps.
    uint64_t StateHash();
    // Every enabled collider as a shape in world space, for tests and tools
    // that show what the world collides with.
    std::vector<PhysicsDebugShape> DebugShapes();

    long stepCount() const;
    // What the Bullet world holds now, for benchmarks that compare it with a bare one.
    WorldCensus census();
    int bodyCount() const;
    // Runs one step now (the FixedStep hook calls this; tests need not).
    void Step();

    detail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace engine

KB_ENUM(engine::QueryTriggerInteraction, {engine::QueryTriggerInteraction::UseGlobal, "UseGlobal"},
        {engine::QueryTriggerInteraction::Ignore, "Ignore"}, {engine::QueryTriggerInteraction::Collide, "Collide"});
