// Ragdolls of 11 bodies and 10 joints fall onto a floor and are punched at
// 1 s: the cost of 5 simulated seconds through the engine (components,
// transforms, contact dispatch) against the same world written directly on
// Bullet, both measured in this run. Last line: "engine/raw <ratio>" at N = 10.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ClosedFormContacts.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/Modules.h"

using namespace engine;

namespace {

constexpr int kSteps = 250;      // 5 s at 0.02 s
constexpr int kPunchStep = 50;   // 1 s: standing, then punched
constexpr float kDt = 0.02f;
constexpr float kPunch = 600.f;  // N on every limb for one step, as a ragdoll hit does
constexpr float kAngularDrag = 0.05f;

// One limb: a capsule (or the head's sphere) on an object placed at its joint.
struct Limb {
    const char* name;
    int parent;        // index into the table, -1 for the pelvis
    Vec3 local;        // object position relative to the parent object
    int dir;           // capsule axis; -1: sphere
    float radius, height;
    Vec3 center;       // collider centre in the object's frame
    float mass;
    Vec3 axis, swingAxis;
    float lowTwist, highTwist, swing1, swing2;
};

const Limb kLimbs[11] = {
    {"Pelvis", -1, {0, 1.1f, 0}, 0, 0.12f, 0.35f, {0, 0, 0}, 3.0f, {}, {}, 0, 0, 0, 0},
    {"Chest", 0, {0, 0.1f, 0}, 0, 0.13f, 0.45f, {0, 0.22f, 0}, 3.0f, {0, 1, 0}, {1, 0, 0}, -20, 20, 30, 30},
    {"Head", 1, {0, 0.45f, 0}, -1, 0.11f, 0, {0, 0.12f, 0}, 1.0f, {0, 1, 0}, {1, 0, 0}, -30, 30, 30, 30},
    {"UpperArmL", 1, {-0.2f, 0.38f, 0}, 0, 0.05f, 0.3f, {-0.15f, 0, 0}, 1.0f, {-1, 0, 0}, {0, 0, 1}, -30, 30, 70, 50},
    {"LowerArmL", 3, {-0.3f, 0, 0}, 0, 0.045f, 0.28f, {-0.14f, 0, 0}, 0.8f, {-1, 0, 0}, {0, 0, 1}, -20, 20, 60, 10},
    {"UpperArmR", 1, {0.2f, 0.38f, 0}, 0, 0.05f, 0.3f, {0.15f, 0, 0}, 1.0f, {1, 0, 0}, {0, 0, 1}, -30, 30, 70, 50},
    {"LowerArmR", 5, {0.3f, 0, 0}, 0, 0.045f, 0.28f, {0.14f, 0, 0}, 0.8f, {1, 0, 0}, {0, 0, 1}, -20, 20, 60, 10},
    {"ThighL", 0, {-0.1f, -0.05f, 0}, 1, 0.07f, 0.45f, {0, -0.22f, 0}, 2.0f, {0, -1, 0}, {1, 0, 0}, -20, 20, 60, 30},
    {"ShinL", 7, {0, -0.45f, 0}, 1, 0.06f, 0.45f, {0, -0.22f, 0}, 1.5f, {0, -1, 0}, {1, 0, 0}, -5, 5, 70, 5},
    {"ThighR", 0, {0.1f, -0.05f, 0}, 1, 0.07f, 0.45f, {0, -0.22f, 0}, 2.0f, {0, -1, 0}, {1, 0, 0}, -20, 20, 60, 30},
    {"ShinR", 9, {0, -0.45f, 0}, 1, 0.06f, 0.45f, {0, -0.22f, 0}, 1.5f, {0, -1, 0}, {1, 0, 0}, -5, 5, 70, 5},
};

// A grid wide enough that ragdolls punched the same way never pile onto each
// other: the cost per ragdoll then stays the same as N grows.
Vec3 origin(int i, int n) {
    int side = int(std::ceil(std::sqrt(float(n))));
    return {float(i % side) * 3.f, 0, float(i / side) * 6.f};
}
Vec3 punchDir(int) { return glm::normalize(Vec3(0.2f, 0.4f, 1)); }

Vec3 objectWorld(int limb, const Vec3& base) {
    Vec3 p = base;
    for (int j = limb; j >= 0; j = kLimbs[j].parent) p += kLimbs[j].local;
    return p;
}

// CPU time of this thread: other work on the machine does not count.
double cpuNow() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ---------------------------------------------------------------------------
// Through the engine

struct Result {
    double engine = 0, raw = 0;  // CPU seconds of the timed steps
    float pelvisEngine = 0, pelvisRaw = 0;
    int asleepEngine = 0, asleepRaw = 0;  // bodies asleep at the end: both worlds should settle alike
};

// The ragdolls as game content builds them: nested objects with components.
class EngineWorld {
public:
    EngineWorld(int n, const nlohmann::json& physics) : n_(n), e_(config(physics)) {
        e_.service<PhysicsWorld>();
        SceneObject* floor = e_.CreateObject("Floor");
        floor->setTag("Ground");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->setSize({200, 1, 200});
        dolls_.resize(size_t(n));
        for (int d = 0; d < n; ++d) {
            std::vector<SceneObject*> objs;
            for (int i = 0; i < 11; ++i) {
                const Limb& l = kLimbs[i];
                SceneObject* o = e_.CreateObject(l.name, l.parent >= 0 ? &objs[size_t(l.parent)]->transform() : nullptr);
                if (l.parent < 0) o->transform().setPosition(origin(d, n) + l.local);
                else o->transform().setLocalPosition(l.local);
                if (l.dir < 0) {
                    auto* s = o->AddComponent<SphereCollider>();
                    s->setRadius(l.radius);
                    s->setCenter(l.center);
                } else {
                    auto* c = o->AddComponent<CapsuleCollider>();
                    c->setRadius(l.radius);
                    c->setHeight(l.height + 2 * l.radius);
                    c->setDirection(l.dir);
                    c->setCenter(l.center);
                }
                auto* rb = o->AddComponent<Rigidbody>();
                rb->setMass(l.mass);
                rb->setAngularDrag(kAngularDrag);
                if (l.parent >= 0) {
                    auto* j = o->AddComponent<CharacterJoint>();
                    j->setConnectedBody(objs[size_t(l.parent)]->GetComponent<Rigidbody>());
                    j->setAxis(l.axis);
                    j->setSwingAxis(l.swingAxis);
                    j->setLowTwistLimit(l.lowTwist);
                    j->setHighTwistLimit(l.highTwist);
                    j->setSwing1Limit(l.swing1);
                    j->setSwing2Limit(l.swing2);
                }
                objs.push_back(o);
                dolls_[size_t(d)].push_back(rb);
            }
        }
        e_.Step();  // builds the bodies: one step, also taken by the raw world
    }
    void step(int s) {
        if (s == kPunchStep)
            for (int d = 0; d < n_; ++d)
                for (Rigidbody* rb : dolls_[size_t(d)]) rb->AddForce(punchDir(d) * kPunch, ForceMode::Force);
        e_.Step();
    }
    void report(float& pelvis, int& asleep) {
        for (auto& d : dolls_) {
            pelvis += d[0]->transform().position().y / float(n_);
            for (Rigidbody* rb : d) asleep += rb->IsSleeping();
        }
    }

private:
    static EngineConfig config(const nlohmann::json& physics) {
        EngineConfig cfg;
        cfg.settings["physics"] = physics;
        cfg.frameTime = kDt;  // one physics step per frame
        return cfg;
    }
    int n_;
    Engine e_;
    std::vector<std::vector<Rigidbody*>> dolls_;
};

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }

// The same world written directly on Bullet.
class RawWorld {
public:
    RawWorld(int n, const PhysicsSettings& s)
        : n_(n),
          dispatcher_(&config_),
          world_(&dispatcher_, &broadphase_, &solver_, &config_),
          floorShape_(btVector3(100, 0.5f, 100)),
          floorBody_(0, nullptr, &floorShape_) {
        if (s.closedFormCapsuleBox) useClosedFormContacts(dispatcher_);
        world_.setGravity(bt(s.gravity));
        world_.setForceUpdateAllAabbs(false);
        world_.getDispatchInfo().m_deterministicOverlappingPairs = true;
        // As the engine configures its world from the same settings.
        world_.getSolverInfo().m_numIterations = s.solverIterations;
        world_.getSolverInfo().m_erp = s.erp;
        world_.getSolverInfo().m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
        if (s.frictionDirections > 1) world_.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        const float friction = std::sqrt(s.defaultFriction);
        // Bullet damping (1 - d)^dt equal to our drag's 1 - drag dt per step.
        const float angDamp = 1.f - std::pow(1.f - kAngularDrag * kDt, 1.f / kDt);
        floorShape_.setMargin(s.defaultContactOffset);
        floorBody_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floorBody_.setFriction(friction);
        world_.addRigidBody(&floorBody_);
        dolls_.resize(size_t(n));
        for (int d = 0; d < n; ++d) {
            for (int i = 0; i < 11; ++i) {
                const Limb& l = kLimbs[i];
                std::unique_ptr<btCollisionShape> shape;
                if (l.dir < 0) shape = std::make_unique<btSphereShape>(l.radius);
                else if (l.dir == 0) shape = std::make_unique<btCapsuleShapeX>(l.radius, l.height);
                else shape = std::make_unique<btCapsuleShape>(l.radius, l.height);
                btVector3 inertia;
                shape->calculateLocalInertia(l.mass, inertia);
                Vec3 obj = objectWorld(i, origin(d, n));
                btTransform pose(btQuaternion::getIdentity(), bt(obj + l.center));
                auto body = std::make_unique<btRigidBody>(l.mass, nullptr, shape.get(), inertia);
                body->setWorldTransform(pose);
                body->setInterpolationWorldTransform(pose);
                body->setFriction(friction);
                body->setDamping(0, angDamp);
                body->setSleepingThresholds(s.linearSleepThreshold, s.angularSleepThreshold);
                world_.addRigidBody(body.get());
                dolls_[size_t(d)].push_back(body.get());
                if (l.parent >= 0) {
                    btRigidBody* parent = dolls_[size_t(d)][size_t(l.parent)];
                    Vec3 x = glm::normalize(l.axis), z = glm::normalize(l.swingAxis - x * glm::dot(l.swingAxis, x));
                    Vec3 y = glm::cross(z, x);
                    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
                    btTransform frame(basis, bt(obj));
                    float mid = 0.5f * (l.lowTwist + l.highTwist) * Mathf::Deg2Rad;
                    btTransform frameParent = frame;
                    frameParent.setBasis(basis * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
                    auto c = std::make_unique<btConeTwistConstraint>(*parent, *body, parent->getWorldTransform().inverse() * frameParent,
                                                                     pose.inverse() * frame);
                    c->setLimit(l.swing1 * Mathf::Deg2Rad, l.swing2 * Mathf::Deg2Rad,
                                0.5f * (l.highTwist - l.lowTwist) * Mathf::Deg2Rad);
                    for (int ax = 3; ax < 6; ++ax) c->setParam(BT_CONSTRAINT_CFM, s.jointAngularCfm, ax);
                    world_.addConstraint(c.get(), true);
                    joints_.push_back(std::move(c));
                }
                shapes_.push_back(std::move(shape));
                bodies_.push_back(std::move(body));
            }
        }
        world_.stepSimulation(kDt, 1, kDt);
    }
    ~RawWorld() {
        for (auto& j : joints_) world_.removeConstraint(j.get());
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
        world_.removeRigidBody(&floorBody_);
    }
    void step(int s) {
        if (s == kPunchStep)
            for (int d = 0; d < n_; ++d)
                for (btRigidBody* b : dolls_[size_t(d)]) {
                    b->applyCentralForce(bt(punchDir(d) * kPunch));
                    b->activate(true);
                }
        world_.stepSimulation(kDt, 1, kDt);
    }
    void report(float& pelvis, int& asleep) {
        for (auto& d : dolls_) {
            pelvis += d[0]->getWorldTransform().getOrigin().y() / float(n_);
            for (btRigidBody* b : d) asleep += !b->isActive();
        }
    }

private:
    int n_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape floorShape_;
    btRigidBody floorBody_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btTypedConstraint>> joints_;
    std::vector<std::vector<btRigidBody*>> dolls_;
};

// Both worlds step in turn, 25 steps at a time, so a busy machine slows
// both alike (turn by turn each step would make them evict each other's
// caches and hide how the cost grows with N).
// `physics`: the engine settings section both worlds are configured from.
Result runPair(int n, const nlohmann::json& physics) {
    constexpr int kChunk = 25;
    auto eng = std::make_unique<EngineWorld>(n, physics);
    auto raw = std::make_unique<RawWorld>(n, PhysicsSettings::fromJson(physics, "--physics"));
    Result r;
    for (int s0 = 1; s0 < kSteps; s0 += kChunk) {
        int s1 = std::min(kSteps, s0 + kChunk);
        double t0 = cpuNow();
        for (int s = s0; s < s1; ++s) eng->step(s);
        double t1 = cpuNow();
        for (int s = s0; s < s1; ++s) raw->step(s);
        double t2 = cpuNow();
        r.engine += t1 - t0;
        r.raw += t2 - t1;
    }
    eng->report(r.pelvisEngine, r.asleepEngine);
    raw->report(r.pelvisRaw, r.asleepRaw);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    testing_support::registerModules();  // what the program links, as the game's main does
    int reps = 9;  // best of: the machine may be busy with other work
    int profile = 0;  // --profile N: only the engine world with N ragdolls, for a profiler
    // --physics JSON: settings over the defaults, e.g. '{"solverIterations": 5}'
    nlohmann::json physics = nlohmann::json::object();
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--reps" && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
        if (std::string(argv[i]) == "--profile" && i + 1 < argc) profile = std::max(1, std::atoi(argv[++i]));
        if (std::string(argv[i]) == "--physics" && i + 1 < argc) {
            physics = nlohmann::json::parse(argv[++i], nullptr, false);
            if (!physics.is_object()) {
                std::fprintf(stderr, "bench ragdolls: --physics: expected a JSON object, got %s\n", argv[i]);
                return 2;
            }
        }
    }
    Log::setConsoleEnabled(false);
    if (profile) {
        for (int i = 0; i < reps; ++i) {
            EngineWorld w(profile, physics);
            for (int s = 1; s < kSteps; ++s) w.step(s);
        }
        return 0;
    }
    const double simSeconds = (kSteps - 1) * kDt;
    std::printf("ragdolls: 11 bodies and 10 joints each, %d steps of %.2f s, punched at %.1f s; best of %d interleaved runs, thread CPU time\n",
                kSteps - 1, kDt, kPunchStep * kDt, reps);
    std::printf("%4s %16s %16s %11s %20s %20s %13s %13s\n", "N", "engine ms/sim-s", "raw ms/sim-s", "engine/raw",
                "engine ms/doll/sim-s", "raw ms/doll/sim-s", "pelvis y e/r", "asleep e/r");
    double ratio10 = 0, perDoll[3][2] = {};
    const int ns[3] = {1, 10, 50};
    for (int k = 0; k < 3; ++k) {
        int n = ns[k];
        double bestE = 1e30, bestR = 1e30;
        Result last;
        runPair(n, physics);  // warm caches and the allocator
        for (int i = 0; i < reps; ++i) {
            last = runPair(n, physics);
            bestE = std::min(bestE, last.engine);
            bestR = std::min(bestR, last.raw);
        }
        double em = bestE * 1000 / simSeconds, rm = bestR * 1000 / simSeconds;
        perDoll[k][0] = em / n;
        perDoll[k][1] = rm / n;
        std::printf("%4d %16.3f %16.3f %11.3f %20.4f %20.4f %6.3f/%6.3f %6d/%6d\n", n, em, rm, em / rm, em / n, rm / n,
                    last.pelvisEngine, last.pelvisRaw, last.asleepEngine, last.asleepRaw);
        if (n == 10) ratio10 = em / rm;
    }
    std::printf("per-ragdoll cost N=50 vs N=10: engine %.3f, raw %.3f\n", perDoll[2][0] / perDoll[1][0],
                perDoll[2][1] / perDoll[1][1]);
    std::printf("engine/raw %.3f\n", ratio10);
    return 0;
}
