// tools/bench game [--seconds S] [--levels N] [--runs R] [--census STEPS]
//
// 1. Starting a 10-opponent level: the thread's CPU time to instantiate it
//    (median of 50, the best run's; the worst of all runs), and the worst
//    wall time with how many starts another process preempted.
// 2. Memory: resident size after 10 and after N (1000) autoplayed levels of
//    the shipped level list, started from build index 0 like every run, in
//    a process of its own (--memory-only).
// 3. Cost per simulated second of the headless game in a 10-opponent level
//    with the bot playing, against a bare Bullet world holding the same
//    bodies and joints (the opponents, the floor and the weapon's glove),
//    configured as the engine configures its world, its kinematic bodies
//    moved where the game had them, switched to ragdoll at the same steps
//    and pushed the same way. The two sides take turns every 2 s of game
//    time, so both see the machine in the same state; of R runs (5) the
//    median ratio stands. Last line: "game/raw <ratio>".
// --census STEPS prints what both Bullet worlds hold every STEPS steps
// (objects, proxies, pairs, manifolds, islands, solver), side by side.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/Prelude.h"
#include "engine/content/Content.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ClosedFormContacts.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WorldCensus.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/combat/ArmController.h"
#include "game/combat/PunchCollider.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/opponents/OpponentScript.h"
#include "tests/support/Modules.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double residentMB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// As `knockabout --headless` starts: the shipped settings sections, a manual clock.
EngineConfig headlessConfig() {
    EngineConfig c;
    c.headless = true;
    c.manualClock = true;
    std::string dir = std::string(KB_DEFAULT_CONTENT_DIR) + "/settings";
    std::error_code ec;
    for (auto& f : std::filesystem::directory_iterator(dir, ec)) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        try {
            c.settings[f.path().stem().string()] = nlohmann::json::parse(in);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench game: %s: %s\n", f.path().c_str(), e.what());
        }
    }
    return c;
}

// Runs frames until the game manager of the game scene has started.
bool reachGame(Engine& e) {
    e.LoadSceneNow(e.buildOrder().front());
    for (int i = 0; i < 60 * 30; ++i) {
        e.Step();
        GameManager* gm = GameManager::instance.get();
        if (gm && gm->started() && gm->currentLevel) return true;
    }
    std::fprintf(stderr, "bench game: the game scene never started\n");
    return false;
}

// A level of 10 opponents in two rows, as level content would place them.
SceneObject* tenOpponentLevel(Engine& e) {
    const char* kinds[] = {"Opponent", "OpponentBlue", "OpponentGreen", "OpponentYellow", "OpponentPurple"};
    nlohmann::json doc = {{"name", "Bench10"},
                          {"components", {{{"type", "LevelManager"}, {"totalEnemies", 10}, {"showGround", true}}}},
                          {"children", nlohmann::json::array()}};
    for (int i = 0; i < 10; ++i) {
        // Front row 1.2 m apart, the back row between them, within the arm's reach.
        float x = i < 5 ? -2.4f + 1.2f * float(i) : -1.8f + 0.9f * float(i - 5);
        float z = i < 5 ? -4.4f : -2.4f;
        doc["children"].push_back({{"template", kinds[i % 5]}, {"name", "Enemy " + std::to_string(i)},
                                   {"position", {x, 0, z}}});
    }
    ContentLoader loader(e);
    SceneObject* proto = loader.buildTemplate(doc, "bench:Bench10");
    for (auto& err : loader.errors()) std::fprintf(stderr, "%s\n", err.text().c_str());
    return proto;
}

// --- the same bodies in a bare Bullet world --------------------------------------

struct BodyDesc {
    float mass = 1;
    bool kinematicAlive = true;  // limbs: kinematic until the ragdoll switch; the root: the other way
    bool isRoot = false;
    bool sweep = false;  // continuous collision detection while dynamic
    ColliderShape shape;
    Vec3 scale{1};
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
};
struct JointDesc {
    int body = -1, connected = -1;  // indices into the opponent's bodies
    Vec3 anchor{0}, axis{1, 0, 0}, swingAxis{0, 1, 0};
    float lowTwist = -20, highTwist = 70, swing1 = 40, swing2 = 40;
};
struct OpponentDesc {
    std::vector<BodyDesc> bodies;
    std::vector<JointDesc> joints;
};
struct Event {
    long step;
    int opponent;  // -1: the level restarts (every opponent back to its rest pose, alive)
    Vec3 push;     // force over one step on every limb
};

OpponentDesc describe(OpponentScript& o) {
    OpponentDesc d;
    std::vector<Rigidbody*> bodies;
    for (auto& r : o.ragdollRigidbodies)
        if (r) bodies.push_back(r.get());
    for (Rigidbody* b : bodies) {
        BodyDesc bd;
        bd.mass = b->mass();
        bd.isRoot = b == o.characterRigidbody.get();
        bd.kinematicAlive = !bd.isRoot;
        bd.sweep = b->collisionDetectionMode() != CollisionDetectionMode::Discrete;
        if (Collider* c = b->GetComponent<Collider>()) bd.shape = c->shape();
        bd.scale = b->transform().lossyScale();
        bd.pos = b->transform().position();
        bd.rot = b->transform().rotation();
        d.bodies.push_back(bd);
        if (auto* j = b->GetComponent<CharacterJoint>()) {
            JointDesc jd;
            jd.body = int(d.bodies.size()) - 1;
            for (size_t k = 0; k < bodies.size(); ++k)
                if (bodies[k] == j->connectedBody()) jd.connected = int(k);
            jd.anchor = j->anchor();
            jd.axis = j->axis();
            jd.swingAxis = j->swingAxis();
            jd.lowTwist = j->lowTwistLimit();
            jd.highTwist = j->highTwistLimit();
            jd.swing1 = j->swing1Limit();
            jd.swing2 = j->swing2Limit();
            d.joints.push_back(jd);
        }
    }
    // Joints whose connected body comes later in the list.
    for (auto& jd : d.joints)
        if (jd.connected < 0)
            for (size_t k = 0; k < bodies.size(); ++k)
                if (auto* j = bodies[size_t(jd.body)]->GetComponent<CharacterJoint>(); j && bodies[k] == j->connectedBody())
                    jd.connected = int(k);
    return d;
}

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

// The glove: a kinematic sphere that reports contacts with kinematic bodies
// too (the engine's opt-in), so its pairs with alive opponents' limbs exist.
struct GloveDesc {
    bool present = false;
    float radius = 0.25f;
};
// The floor shared by every level.
struct FloorDesc {
    Vec3 half{20, 0.5f, 20}, center{0, -0.5f, 0};
    float friction = 0.6f;
};

class RawWorld {
public:
    RawWorld(const std::vector<OpponentDesc>& ops, const GloveDesc& glove, const FloorDesc& floor, const PhysicsSettings& s)
        : ops_(ops) {
        // As the engine sets up its world, its own pair tests included.
        if (s.closedFormCapsuleBox) useClosedFormContacts(dispatcher_);
        auto& si = world_.getSolverInfo();
        si.m_numIterations = std::max(1, s.solverIterations);
        si.m_erp = s.erp;
        si.m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
        if (s.frictionDirections > 1) si.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        world_.setForceUpdateAllAabbs(false);
        world_.setGravity(bt(s.gravity));
        world_.getDispatchInfo().m_deterministicOverlappingPairs = true;
        world_.getPairCache()->setOverlapFilterCallback(&filter_);
        auto* floorShape = keep(new btBoxShape(bt(floor.half)));
        btRigidBody::btRigidBodyConstructionInfo fi(0, nullptr, floorShape);
        fi.m_startWorldTransform.setOrigin(bt(floor.center));
        fi.m_friction = floor.friction;
        floor_ = std::make_unique<btRigidBody>(fi);
        world_.addRigidBody(floor_.get());
        for (size_t i = 0; i < ops_.size(); ++i) build(int(i), s);
        if (glove.present) {
            btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, keep(new btSphereShape(glove.radius)));
            gi.m_friction = s.defaultFriction;
            glove_ = std::make_unique<btRigidBody>(gi);
            glove_->setCollisionFlags(glove_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            glove_->setActivationState(DISABLE_DEACTIVATION);
            world_.addRigidBody(glove_.get());
            filter_.glove = glove_->getBroadphaseHandle();
        }
    }
    ~RawWorld() {
        for (int i = world_.getNumConstraints() - 1; i >= 0; --i) world_.removeConstraint(world_.getConstraint(i));
        for (int i = world_.getNumCollisionObjects() - 1; i >= 0; --i) world_.removeCollisionObject(world_.getCollisionObjectArray()[i]);
        for (auto* s : shapes_) delete s;
    }

    void ragdoll(int op, const Vec3& push) {
        auto& o = live_[size_t(op)];
        for (size_t k = 0; k < o.bodies.size(); ++k) {
            const BodyDesc& d = ops_[size_t(op)].bodies[k];
            setKinematic(*o.bodies[k], d.mass, d.isRoot);
            o.kinematic[k] = d.isRoot;
            if (!d.isRoot) o.bodies[k]->applyCentralForce(bt(push));
        }
    }
    void restart() {
        for (size_t op = 0; op < live_.size(); ++op) {
            auto& o = live_[op];
            for (size_t k = 0; k < o.bodies.size(); ++k) {
                const BodyDesc& d = ops_[op].bodies[k];
                btTransform t(bt(d.rot), bt(framePos(d)));
                o.bodies[k]->setWorldTransform(t);
                o.bodies[k]->setInterpolationWorldTransform(t);
                o.bodies[k]->setLinearVelocity(btVector3(0, 0, 0));
                o.bodies[k]->setAngularVelocity(btVector3(0, 0, 0));
                setKinematic(*o.bodies[k], d.mass, d.kinematicAlive);
                o.kinematic[k] = d.kinematicAlive;
            }
        }
    }
    // Animated kinematic limbs (and kinematic roots) go where the game had them.
    void follow(int op, size_t body, const Vec3& pos, const Quat& rot) {
        auto& o = live_[size_t(op)];
        if (body >= o.bodies.size() || !o.kinematic[body]) return;
        const BodyDesc& d = ops_[size_t(op)].bodies[body];
        o.bodies[body]->setWorldTransform(btTransform(bt(rot), bt(pos + rot * (d.shape.center * d.scale))));
    }
    void moveGlove(const Vec3& pos, const Quat& rot) {
        if (glove_) glove_->setWorldTransform(btTransform(bt(rot), bt(pos)));
    }
    void step() { world_.stepSimulation(0.02f, 1, 0.02f); }
    WorldCensus census() { return censusOf(world_); }

private:
    // Bullet's group rule, plus every pair of the glove's (but with itself).
    struct GloveFilter final : btOverlapFilterCallback {
        btBroadphaseProxy* glove = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            if (glove && (a == glove || b == glove)) return a != b;
            return (a->m_collisionFilterGroup & b->m_collisionFilterMask) && (b->m_collisionFilterGroup & a->m_collisionFilterMask);
        }
    };
    struct Live {
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        std::vector<char> kinematic;
        std::vector<std::unique_ptr<btTypedConstraint>> joints;
    };
    template <class S>
    S* keep(S* s) {
        shapes_.push_back(s);
        return s;
    }
    // One collider per body, as the engine builds it: the primitive itself,
    // the body framed at the collider's centre.
    btCollisionShape* shapeOf(const BodyDesc& d) {
        const ColliderShape& s = d.shape;
        float axisScale = d.scale[s.direction], other = 0;
        for (int i = 0; i < 3; ++i)
            if (i != s.direction) other = std::max(other, std::fabs(d.scale[i]));
        switch (s.kind) {
        case ColliderKind::Box: return keep(new btBoxShape(bt(s.size * d.scale * 0.5f)));
        case ColliderKind::Sphere: return keep(new btSphereShape(s.radius * std::max({d.scale.x, d.scale.y, d.scale.z})));
        case ColliderKind::Capsule: {
            float r = s.radius * other, h = std::max(0.f, s.height * axisScale - 2 * r);
            if (s.direction == 0) return keep(new btCapsuleShapeX(r, h));
            if (s.direction == 2) return keep(new btCapsuleShapeZ(r, h));
            return keep(new btCapsuleShape(r, h));
        }
        }
        return keep(new btSphereShape(0.1f));
    }
    static Vec3 framePos(const BodyDesc& d) { return d.pos + d.rot * (d.shape.center * d.scale); }
    void setKinematic(btRigidBody& b, float mass, bool kinematic) {
        world_.removeRigidBody(&b);
        if (kinematic) {
            b.setMassProps(0, btVector3(0, 0, 0));
            b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setActivationState(DISABLE_DEACTIVATION);
        } else {
            btVector3 inertia(0, 0, 0);
            b.getCollisionShape()->calculateLocalInertia(mass, inertia);
            b.setMassProps(mass, inertia);
            b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            b.forceActivationState(ACTIVE_TAG);
        }
        b.updateInertiaTensor();
        world_.addRigidBody(&b);
        b.activate(true);
    }
    void build(int op, const PhysicsSettings& s) {
        const OpponentDesc& d = ops_[size_t(op)];
        Live o;
        for (const BodyDesc& bd : d.bodies) {
            btCollisionShape* shape = shapeOf(bd);
            btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape);
            ci.m_startWorldTransform = btTransform(bt(bd.rot), bt(framePos(bd)));
            ci.m_friction = s.defaultFriction;
            ci.m_linearSleepingThreshold = s.linearSleepThreshold;
            ci.m_angularSleepingThreshold = s.angularSleepThreshold;
            auto b = std::make_unique<btRigidBody>(ci);
            if (bd.sweep) {
                // The engine's rule: sweep past half the thinnest extent per step.
                btVector3 lo, hi;
                shape->getAabb(btTransform::getIdentity(), lo, hi);
                btVector3 half = (hi - lo) * 0.5f;
                float thick = std::min({half.x(), half.y(), half.z()});
                b->setCcdMotionThreshold(0.5f * thick);
                b->setCcdSweptSphereRadius(0.8f * thick);
            }
            world_.addRigidBody(b.get());
            setKinematic(*b, bd.mass, bd.kinematicAlive);
            o.bodies.push_back(std::move(b));
            o.kinematic.push_back(bd.kinematicAlive);
        }
        for (const JointDesc& jd : d.joints) {
            if (jd.connected < 0) continue;
            btRigidBody& a = *o.bodies[size_t(jd.body)];
            btRigidBody& b = *o.bodies[size_t(jd.connected)];
            const BodyDesc& ad = d.bodies[size_t(jd.body)];
            const BodyDesc& bdsc = d.bodies[size_t(jd.connected)];
            // Joint frame: x along the twist axis, y along the swing axis.
            Vec3 x = glm::normalize(jd.axis), y = glm::normalize(jd.swingAxis - x * glm::dot(jd.swingAxis, x)),
                 z = glm::cross(x, y);
            btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
            Vec3 worldAnchor = ad.pos + ad.rot * (jd.anchor * ad.scale);
            btTransform frameA(basis, bt(glm::inverse(ad.rot) * (worldAnchor - framePos(ad))));
            Quat toB = glm::inverse(bdsc.rot) * ad.rot;
            btTransform frameB(btMatrix3x3(bt(toB)) * basis, bt(glm::inverse(bdsc.rot) * (worldAnchor - framePos(bdsc))));
            auto c = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
            float twistSpan = (jd.highTwist - jd.lowTwist) * 0.5f * Mathf::Deg2Rad;
            c->setLimit(jd.swing1 * Mathf::Deg2Rad, jd.swing2 * Mathf::Deg2Rad, twistSpan);
            world_.addConstraint(c.get(), true);
            o.joints.push_back(std::move(c));
        }
        live_.push_back(std::move(o));
    }

    const std::vector<OpponentDesc>& ops_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    GloveFilter filter_;
    std::unique_ptr<btRigidBody> floor_, glove_;
    std::vector<btCollisionShape*> shapes_;
    std::vector<Live> live_;
};

// --- the three measurements ----------------------------------------------------

struct CostResult {
    double gameMs = 0, rawMs = 0, simSeconds = 0;
    double physicsMs = 0, animationMs = 0;  // parts of gameMs
    long steps = 0;
    int levels = 0, kills = 0;
    bool ok = false;
};

// The thread's CPU time: a level start preempted by another process on a
// busy machine is not the game's cost (wall time is kept beside it).
double cpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

long involuntarySwitches() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nivcsw;
}

struct StartTimes {
    double median = 0, max = 0;  // CPU ms
    double wallMax = 0;
    int preempted = 0;  // starts the scheduler switched away from
};

StartTimes instantiateTimes(Engine& e, SceneObject* proto) {
    StartTimes r;
    std::vector<double> t;
    for (int i = 0; i < 51; ++i) {
        long sw0 = involuntarySwitches();
        auto w0 = Clock::now();
        double c0 = cpuMs();
        SceneObject* lvl = e.Instantiate(*proto);
        double ms = cpuMs() - c0, wall = msSince(w0);
        if (i > 0) {  // the first one loads the template's assets
            t.push_back(ms);
            r.wallMax = std::max(r.wallMax, wall);
            r.preempted += involuntarySwitches() != sw0;
        }
        Destroy(lvl);
        e.Step();
    }
    std::sort(t.begin(), t.end());
    r.max = t.back();
    r.median = t[t.size() / 2];
    return r;
}

// What the game did, for the bare world to replay: every opponent body's
// pose and the glove's after each physics step, ragdoll switches with
// their push, and level restarts.
struct Recorder {
    struct Pose {
        Vec3 p;
        Quat q;
    };
    long step = 0;
    bool recording = false;
    std::vector<Event> events;
    std::vector<Ref<OpponentScript>> ops;
    std::vector<bool> wasRagdoll;
    std::vector<OpponentDesc> descs;
    Ref<Rigidbody> gloveBody;
    std::vector<Pose> poses;  // since the last replay: every opponent body after every step, then the glove
    size_t bodiesPerStep = 0;
    double recordMs = 0;      // the bench's own bookkeeping, not the game's
    long replayed = 0;
    size_t next = 0;
    // --census: both worlds' contents every censusEvery steps, side by side.
    long censusEvery = 0;
    PhysicsWorld* world = nullptr;
    std::vector<std::pair<long, std::string>> censuses;

    // After each physics step of the game.
    void record(GameManager* gm) {
        if (!recording) return;
        auto h0 = Clock::now();
        ++step;
        if (censusEvery > 0 && step % censusEvery == 0) censuses.emplace_back(step, world->census().line());
        size_t at = poses.size();
        poses.resize(at + bodiesPerStep + 1, Pose{Vec3(0), Quat(1, 0, 0, 0)});
        if (Rigidbody* g = gloveBody.get()) poses[at + bodiesPerStep] = {g->position(), g->rotation()};
        for (size_t i = 0, n = 0; i < ops.size() && i < descs.size(); ++i) {
            OpponentScript* s = ops[i].get();
            size_t count = descs[i].bodies.size();
            if (s)
                for (size_t k = 0; k < count && k < s->ragdollRigidbodies.size(); ++k)
                    if (Rigidbody* b = s->ragdollRigidbodies[k].get())
                        poses[at + n + k] = {b->position(), b->rotation()};
            n += count;
        }
        for (size_t i = 0; i < ops.size(); ++i) {
            OpponentScript* s = ops[i].get();
            if (!s || wasRagdoll[i] || !s->isRagdoll()) continue;
            wasRagdoll[i] = true;
            ArmController* arm = nullptr;
            if (gm->currentPunch)
                for (ArmController* a : gm->currentPunch->GetComponentsInChildren<ArmController>())
                    if (!a->onlyVisuals) arm = a;
            Vec3 push = arm ? arm->transform().forward() * arm->punchForce * arm->forceMultiplier : Vec3(0, 0, 500);
            events.push_back({step, int(i), push});
        }
        recordMs += msSince(h0);  // the bench's own bookkeeping, not the game's
    }

    // The steps recorded since the last replay, in the bare world; its milliseconds.
    double replay(RawWorld& raw) {
        auto t1 = Clock::now();
        for (long s = replayed + 1; s <= step; ++s) {
            const Pose* at = poses.data() + size_t(s - replayed - 1) * (bodiesPerStep + 1);
            for (size_t i = 0, n = 0; i < descs.size(); n += descs[i].bodies.size(), ++i)
                for (size_t k = 0; k < descs[i].bodies.size(); ++k) raw.follow(int(i), k, at[n + k].p, at[n + k].q);
            raw.moveGlove(at[bodiesPerStep].p, at[bodiesPerStep].q);
            raw.step();
            if (censusEvery > 0 && s % censusEvery == 0)
                for (auto& [when, line] : censuses)
                    if (when == s) std::printf("step %ld\n  game %s\n  raw  %s\n", s, line.c_str(), raw.census().line().c_str());
            for (; next < events.size() && events[next].step == s; ++next) {
                if (events[next].opponent < 0) raw.restart();
                else raw.ragdoll(events[next].opponent, events[next].push);
            }
        }
        replayed = step;
        poses.clear();
        return msSince(t1);
    }
};

// The glove (a sphere on the punch) and the floor box of the game, for the bare world.
void describeGloveAndFloor(GameManager& gm, GloveDesc& glove, Ref<Rigidbody>& gloveBody, FloorDesc& floor) {
    if (gm.currentPunch)
        for (PunchCollider* pc : gm.currentPunch->GetComponentsInChildren<PunchCollider>())
            if (auto* rb = pc->GetComponent<Rigidbody>(); rb && !glove.present)
                if (auto* c = pc->GetComponent<Collider>(); c && c->shape().kind == ColliderKind::Sphere) {
                    Vec3 sc = rb->transform().lossyScale();
                    glove.present = true;
                    glove.radius = c->shape().radius * std::max({sc.x, sc.y, sc.z});
                    gloveBody = Ref<Rigidbody>(rb);
                }
    if (SceneObject* g = gm.ground.get())
        if (auto* box = g->GetComponent<BoxCollider>()) {
            Vec3 sc = g->transform().lossyScale();
            ColliderShape fs = box->shape();
            floor.half = fs.size * sc * 0.5f;
            floor.center = g->transform().TransformPoint(fs.center);
            floor.friction = box->friction();
        }
}

CostResult gameCost(double simSeconds, StartTimes& starts, long censusEvery) {
    CostResult r;
    Engine e(headlessConfig());
    Random::InitState(12345);
    if (!reachGame(e)) return r;
    GameManager* gm = GameManager::instance.get();
    SceneObject* proto = tenOpponentLevel(e);
    if (!proto) return r;
    starts = instantiateTimes(e, proto);

    AutoplayOptions o;
    o.levels = 1 << 30;
    o.levelTimeLimit = 1e9f;
    AutoplayBot* bot = Autoplay::Start(e, o, 12345);

    Recorder rec;
    rec.censusEvery = censusEvery;
    rec.world = &e.service<PhysicsWorld>();
    GloveDesc glove;
    FloorDesc floor;
    auto restart = [&] {
        gm->CancelInvoke(&GameManager::StartNextLevel);
        gm->StartCustomLevel(proto, false);
        rec.ops.clear();
        for (OpponentScript* s : gm->currentLevel->GetComponentsInChildren<OpponentScript>()) rec.ops.emplace_back(s);
        rec.wasRagdoll.assign(rec.ops.size(), false);
        if (rec.recording) rec.events.push_back({rec.step, -1, Vec3(0)});
    };
    auto hook = e.addHook(Phase::FixedStep, [&] { rec.record(gm); }, 1000);

    // Where the game's time goes: the physics step and the animation phase.
    Clock::time_point phaseStart;
    double physicsMs = 0, animationMs = 0;
    std::vector<Engine::HookId> timers = {
        e.addHook(Phase::FixedStep, [&] { phaseStart = Clock::now(); }, -100000),
        e.addHook(Phase::FixedStep, [&] { physicsMs += msSince(phaseStart); }, 999),
        e.addHook(Phase::Animation, [&] { phaseStart = Clock::now(); }, -100000),
        e.addHook(Phase::Animation, [&] { animationMs += msSince(phaseStart); }, 100000)};

    restart();
    for (int i = 0; i < 60; ++i) e.Step();  // set-up, first frames
    for (auto& s : rec.ops) rec.descs.push_back(describe(*s));
    for (auto& d : rec.descs) rec.bodiesPerStep += d.bodies.size();
    describeGloveAndFloor(*gm, glove, rec.gloveBody, floor);
    // The same bodies, switches and pushes in a bare world, replayed in short
    // chunks between stretches of the game: both halves of a chunk run within
    // a fraction of a second of each other, so a machine that slows down for
    // a while slows both sides alike.
    PhysicsSettings ps = PhysicsSettings::fromJson(e.settings("physics"), "settings physics");
    RawWorld raw(rec.descs, glove, floor, ps);
    constexpr long kChunkFrames = 120;
    auto replay = [&] { r.rawMs += rec.replay(raw); };
    rec.poses.reserve((rec.bodiesPerStep + 1) * size_t(kChunkFrames + 10));
    restart();
    rec.recording = true;
    physicsMs = animationMs = 0;

    long frames = long(simSeconds * 60);
    for (long f = 0; f < frames;) {
        long end = std::min(frames, f + kChunkFrames);
        rec.recordMs = 0;
        auto t0 = Clock::now();
        for (; f < end; ++f) {
            e.Step();
            LevelManager* lvl = gm->currentLevel.get();
            if (!lvl || lvl->totalEnemies <= 0 || gm->nextLevelPending()) restart();
        }
        r.gameMs += msSince(t0) - rec.recordMs;
        replay();
    }
    rec.recording = false;
    e.removeHook(hook);
    for (auto h : timers) e.removeHook(h);
    r.physicsMs = physicsMs;
    r.animationMs = animationMs;
    r.steps = rec.step;
    r.simSeconds = double(rec.step) * 0.02;
    r.levels = bot->levelsCompleted();
    r.kills = bot->kills();
    r.ok = true;
    return r;
}

struct MemoryResult {
    double at10 = 0, atN = 0;
    int levels = 0;
    double wallS = 0;
    std::string failure;
};

MemoryResult memoryRun(int levels) {
    MemoryResult m;
    Engine e(headlessConfig());
    Random::InitState(12345);
    AutoplayOptions o;
    o.levels = levels;
    AutoplayBot* bot = Autoplay::Start(e, o, 12345);
    e.LoadSceneNow(e.buildOrder().front());
    auto t0 = Clock::now();
    while (!bot->finished()) {
        e.Step();
        if (m.at10 == 0 && bot->levelsCompleted() >= 10) m.at10 = residentMB();
    }
    m.wallS = msSince(t0) / 1000;
    m.atN = residentMB();
    m.levels = bot->levelsCompleted();
    m.failure = bot->failure();
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    testing_support::registerModules();  // what the program links, as the game's main does
    double seconds = 60;
    int levels = 1000, runs = 5;
    bool memoryOnly = false;
    long censusEvery = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--levels") && i + 1 < argc) levels = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--memory-only")) memoryOnly = true;
        else if (!std::strcmp(argv[i], "--census") && i + 1 < argc) censusEvery = std::atol(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_game [--seconds S] [--levels N] [--runs R] [--census STEPS]\n");
            return 2;
        }
    }
    Log::setConsoleLevel(LogKind::Error);  // each engine's screen is 1080 x 1920 headless

    if (memoryOnly || levels >= 10) {
        if (!memoryOnly) {
            // The memory run gets a process of its own: what 1000 levels leave
            // behind (a fragmented heap, the static streak and ad state a long
            // session carries) must not shape the cost runs below, which start
            // fresh like `knockabout --headless`.
            std::fflush(stdout);
            std::string n = std::to_string(levels);
            char* args[] = {argv[0], const_cast<char*>("--memory-only"), const_cast<char*>("--levels"), n.data(), nullptr};
            pid_t pid = 0;
            int status = 0;
            if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0 || waitpid(pid, &status, 0) < 0 ||
                !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::printf("memory run failed: its process did not finish\n");
                return 1;
            }
        } else {
            MemoryResult m = memoryRun(levels);
            if (!m.failure.empty()) std::printf("memory run failed: %s\n", m.failure.c_str());
            double growth = m.at10 > 0 ? (m.atN / m.at10 - 1) * 100 : 0;
            std::printf("memory: resident %.1f MB after 10 levels, %.1f MB after %d (%+.1f %%, target within 10 %%) [%.0f s]\n",
                        m.at10, m.atN, m.levels, growth, m.wallS);
            return m.failure.empty() ? 0 : 1;
        }
    }

    // Several whole runs, each playing the game and replaying it in the bare
    // world chunk by chunk. Each run's ratio compares two measurements taken
    // side by side; the median run stands, so one disturbed run moves nothing.
    StartTimes starts;
    starts.median = 1e9;
    std::vector<CostResult> results;
    for (int run = 0; run < runs; ++run) {
        StartTimes st;
        CostResult r = gameCost(seconds, st, censusEvery);
        if (!r.ok) return 1;
        starts.median = std::min(starts.median, st.median);
        starts.max = std::max(starts.max, st.max);
        starts.wallMax = std::max(starts.wallMax, st.wallMax);
        starts.preempted += st.preempted;
        std::printf("  run %d: game %.1f ms, raw %.1f ms, game/raw %.3f\n", run + 1, r.gameMs, r.rawMs, r.gameMs / r.rawMs);
        results.push_back(r);
    }
    std::sort(results.begin(), results.end(),
              [](const CostResult& a, const CostResult& b) { return a.gameMs / a.rawMs < b.gameMs / b.rawMs; });
    const CostResult& c = results[results.size() / 2];
    std::printf(
        "start a 10-opponent level (instantiate): median %.3f ms, max %.3f ms of CPU time (goal max <= 1 ms); "
        "wall time max %.3f ms, %d of %d starts preempted\n",
        starts.median, starts.max, starts.wallMax, starts.preempted, 50 * runs);
    std::printf("game (median run): %.1f simulated s (%ld steps, %d levels, %d kills) in %.1f ms: %.2f ms per simulated s\n",
                c.simSeconds, c.steps, c.levels, c.kills, c.gameMs, c.gameMs / c.simSeconds);
    std::printf("  of which physics steps (Bullet and its adapter) %.1f ms, animation %.1f ms, the rest %.1f ms\n",
                c.physicsMs, c.animationMs, c.gameMs - c.physicsMs - c.animationMs);
    std::printf("raw bullet, same bodies: %.1f ms: %.2f ms per simulated s\n", c.rawMs, c.rawMs / c.simSeconds);
    std::printf("game/raw %.2f\n", c.gameMs / c.rawMs);
    return 0;
}
