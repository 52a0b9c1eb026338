#pragma once
// Bullet side of the physics world. Internal to engine/physics: nothing
// outside this folder includes it (it pulls in Bullet).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsDebugShape.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/WorldCensus.h"

namespace engine {
class Engine;
class Rigidbody;
class CharacterJoint;
class SceneObject;
class Transform;
}  // namespace engine

namespace engine::detail {

enum BodyDirty : unsigned {
    kRebuild = 1,   // shape, mass, kinematic switch: remove, rebuild, add again
    kGravity = 2,
    kFilter = 4,    // layer or kind changed: refresh the broadphase proxy
    kCcd = 8,
    kSurface = 16,
};

enum class Kind : uint8_t { Static, Kinematic, Dynamic };

// Kept on every Bullet object (user pointer) for the pair filter and queries.
struct FilterInfo {
    int layer = 0;
    Kind kind = Kind::Static;
    bool trigger = false;
    bool optIn = false;
    int body = -1;        // owning body slot, -1 static
    int collider = -1;    // collider slot for static and trigger objects; -1 on a body
};

struct ColliderRec {
    Collider* c = nullptr;   // null once it left (OnDisable)
    Transform* tr = nullptr;
    uint32_t id = 0;         // unique per join: contact pair keys
    int slot = -1;
    int body = -1;           // attached body slot, -1 static
    bool attachDirty = true;
    bool shapeDirty = true;
    bool trigger = false;
    ColliderShape desc;
    Vec3 scale{1};
    uint64_t version = 0;       // of tr, for static objects and colliders on a body's child objects
    bool inSyncAtDraw = false;  // version matched as the frame's drawing poses went in
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static or trigger object
    bool objectInWorld = false;
    btTransform objLocal;    // attached: pose in the body object's unscaled frame
    btTransform local;       // attached: pose in the body's frame (solid) or body frame (trigger)
    FilterInfo filter;
    // Scaled dimensions, for debug draw and CCD.
    Vec3 halfExtents{0.5f};
    float radius = 0.5f, halfHeight = 0;
    float thickness = 0.5f;  // smallest half dimension
    float friction = 0.6f, restitution = 0;
};

struct BodyRec {
    Rigidbody* rb = nullptr;  // null once it left
    Transform* tr = nullptr;
    uint32_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<int> solids;    // attached solid colliders (slots)
    std::vector<int> triggers;  // attached trigger colliders
    btTransform com;            // body frame in the object's unscaled frame
    btTransform comInv;         // its inverse, for the write back of every step
    uint32_t comVersion = 0;
    uint64_t version = 0;       // tr version after our last write or read
    Vec3 scale{1};
    bool inWorld = false;
    unsigned dirty = kRebuild;
    Kind kind = Kind::Dynamic;
    int depth = 0;
    float thickness = 0.5f;
    float sweepReach = -1;      // kinematic sweeps: how far its one convex solid reaches from the centre; < 0 never
    float sweepDisc = 0;        // and the radius Bullet bounds its turning by (its angular motion disc)
    bool foreign = false;       // colliders on child objects: their relative poses are checked
    FilterInfo filter;
    // Pending until the next step.
    btVector3 force{0, 0, 0}, torque{0, 0, 0}, dv{0, 0, 0}, dw{0, 0, 0}, torqueImpulse{0, 0, 0};
    bool pending = false;
    bool hasVelocity = false, hasAngularVelocity = false;  // set before the body existed
    btVector3 setVel{0, 0, 0}, setAngVel{0, 0, 0};
    // Before the last step: interpolation and impact velocities.
    btTransform prev;
    btVector3 preVel{0, 0, 0}, preAngVel{0, 0, 0};
    bool moved = false;
    bool interpolatedNow = false;
    uint64_t interpVersion = 0;
    bool inSyncAtDraw = false;  // version matched as the frame's drawing poses went in
    bool wantSleep = false;
};

struct JointRec {
    CharacterJoint* j = nullptr;  // null once it left
    bool dirty = true;            // frames must be recomputed (new rest pose)
    std::unique_ptr<btConeTwistConstraint> c;
    int own = -1, other = -1;     // body slots (other -1: the world)
    uint32_t ownId = 0, otherId = 0, ownCom = 0, otherCom = 0;
    btTransform frameOwn, frameOther;  // in the objects' unscaled frames (other: world when none)
    bool haveFrames = false;
    bool warned = false;
};

class WorldImpl {
public:
    WorldImpl(Engine& engine, PhysicsWorld& owner);
    ~WorldImpl();

    // Membership (from the components' OnEnable/OnDisable).
    int addBody(Rigidbody& rb);
    void removeBody(int slot);
    int addCollider(Collider& c);
    void removeCollider(int slot);
    int addJoint(CharacterJoint& j);
    void removeJoint(int slot);
    void bodyChanged(int slot, unsigned what);
    void colliderChanged(int slot);
    void jointChanged(int slot);

    // Rigidbody state.
    Vec3 velocity(int slot) const;
    void setVelocity(int slot, const Vec3& v);
    Vec3 angularVelocity(int slot) const;
    void setAngularVelocity(int slot, const Vec3& w);
    void addForce(int slot, const Vec3& f, int mode);
    void addTorque(int slot, const Vec3& t, int mode);
    Vec3 centerOfMass(int slot);  // local, unscaled object frame
    bool isSleeping(int slot) const;
    void sleep(int slot);
    void wakeUp(int slot);
    Rigidbody* attachedBody(int colliderSlot) const;
    bool jointConnected(int slot) const;

    // World.
    void sync();
    void step();
    void frameBegin();
    void endOfFrame();
    bool raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance, int mask, QueryTriggerInteraction q);
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& dir, float maxDistance, int mask,
                                       QueryTriggerInteraction q);
    uint64_t stateHash();
    WorldCensus census() { return censusOf(*world_); }
    std::vector<PhysicsDebugShape> debugShapes();
    bool layersCollide(int a, int b) const { return (matrix_[a & 31] >> (b & 31)) & 1u; }
    void setLayersCollide(int a, int b, bool on);
    void setGravity(const Vec3& g);
    Vec3 gravity() const { return gravity_; }
    const PhysicsSettings& settings() const { return settings_; }
    long steps() const { return steps_; }
    int bodyCount() const;
    std::string layerName(int layer) const;
    int layerByName(std::string_view name) const;

    // Used by the pair filter.
    bool pairAllowed(const FilterInfo& a, const FilterInfo& b) const;

private:
    struct Event {
        bool trigger = false;
        Ref<Collider> self, other;
        std::vector<Handle> objects;  // this side's body object and collider object
        Collision collision;
    };
    // A step's contact events: the first `used`. The others, and the lists
    // inside each, keep their storage for the steps after.
    struct Events {
        std::vector<Event> list;
        size_t used = 0;
        Event& next() {
            if (used == list.size()) list.emplace_back();
            return list[used++];
        }
    };
    struct RayCallback;
    // Syncs if asked, then casts dir (any length) up to maxDistance, at most
    // 10 km, into cb. False, with nothing cast, for a zero dir or distance.
    bool castRay(const Vec3& origin, const Vec3& dir, float maxDistance, int mask, QueryTriggerInteraction q,
                 bool all, RayCallback& cb, btVector3& from, btVector3& to, float& dist);
    void applySceneSettings(bool force);
    void refreshAllFilters();
    void resolveAttachments();
    void rebuildBody(BodyRec& b, int slot);
    // The steps of rebuildBody, in order.
    struct BodyShape;
    std::vector<btTransform> placeSolids(BodyRec& b, const btTransform& obj,
                                         std::vector<std::unique_ptr<btCollisionShape>>& graveyard);
    BodyShape bodyShape(BodyRec& b, const std::vector<btTransform>& locals, float mass);
    void setBodyShape(BodyRec& b, const BodyShape& s, float mass, bool full);
    void placeBody(BodyRec& b, int slot, const btTransform& pose, bool full);
    void buildStaticOrTrigger(ColliderRec& c, int slot);
    void destroyColliderObjects(ColliderRec& c);
    void updateStaticPose(ColliderRec& c);
    void followTransforms();
    void refreshStatics();
    void syncBodies();  // sync() but for the AABBs of moved bodies
    void removeLeftJoints();
    void removeLeftBodies();
    void removeLeftColliders();
    void applyBodyChanges(BodyRec& b);
    void flushAabbs(bool onlyInactive);
    void sweepKinematic(BodyRec& b, const btTransform& from, const btTransform& to);
    float sweepReach(const BodyRec& b) const;
    bool sweepMayHit(const BodyRec& b, const btTransform& from, const btTransform& to, float angle);
    void syncJoints();
    void buildJoint(JointRec& j, int slot);
    void dropConstraint(JointRec& j);
    void refreshFilter(btCollisionObject* o, FilterInfo& f);
    void onLayerChanged(SceneObject& o);
    void writeBack();
    void collectContacts(Events& out);
    // The steps of collectContacts.
    struct Touch {
        uint64_t key;
        int manifold, point;
        int c0, c1;  // colliders of the manifold's body0 and body1
    };
    void gatherTouches(std::vector<Touch>& touches);
    bool startsTouching(uint64_t key);
    void rehashPairs(size_t more);
    void pairEvents(const std::vector<Touch>& touches, size_t first, size_t end, Events& out);
    void contactEvent(Event& e, const ColliderRec& self, const ColliderRec& other, bool trigger,
                      const std::vector<Touch>& touches, size_t first, size_t end);
    void addContactPoints(Collision& col, const ColliderRec& self, const std::vector<Touch>& touches, size_t first, size_t end);
    btVector3 velocityAt(const ColliderRec& c, const btVector3& at) const;
    void sideObjects(const ColliderRec& c, std::vector<Handle>& objs) const;
    void dispatch(Events& events);
    void computeOrder();
    btTransform objectPose(const Transform& t) const;
    void setObjectPose(Transform& t, const btTransform& bodyPose, const btTransform& comInv);
    void updateTriggers(BodyRec& b);
    int colliderOf(const btCollisionObject* o, int childIndex) const;
    void fillHit(RaycastHit& h, int collider, const btVector3& point, const btVector3& normal, float distance) const;
    void makeShape(ColliderRec& c);
    int bodyOwning(const Collider& c) const;

    Engine& engine_;
    PhysicsWorld& owner_;
    PhysicsSettings settings_;
    Vec3 gravity_;
    bool sceneGravity_ = false;
    uint32_t matrix_[32];
    std::vector<std::string> layerNames_;
    const void* sceneKey_ = nullptr;
    std::string sceneName_;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<std::unique_ptr<BodyRec>> bodies_;
    std::vector<std::unique_ptr<ColliderRec>> colliders_;
    std::vector<std::unique_ptr<JointRec>> joints_;
    std::vector<int> freeBodies_, freeColliders_, freeJoints_;
    std::vector<int> order_;  // body slots, parents before children
    bool orderDirty_ = true;
    uint64_t hierarchyEpoch_ = ~0ull;
    std::vector<int> staleAabbs_;  // body slots moved since their AABB was last set
    // Collider slots with an object of their own and no body (static
    // objects), in slot order: what followTransforms checks for moves.
    std::vector<int> statics_;
    bool staticsDirty_ = true;
    bool bodiesDirty_ = true;     // some body has pending changes or is not in Bullet yet
    bool structureDirty_ = true;  // joins or leaves since the last sync
    bool reattach_ = true;        // bodies joined or left: colliders find their owners again
    bool jointsDirty_ = true;
    uint32_t nextId_ = 1;
    long steps_ = 0;
    bool stepping_ = false;
    double sinceStep_ = 0;        // scaled seconds since the last step, for interpolation
    bool drawPosesIn_ = false;    // transforms hold drawing poses until the next frame begins

    // Collider pairs by the step they last touched in: a pair is new when
    // it did not touch in the step before. Open addressing, key 0 empty.
    struct PairSlot {
        uint64_t key = 0;
        long step = -1;
        bool fresh = false;  // started touching in `step`
    };
    std::vector<PairSlot> pairs_;
    size_t pairsUsed_ = 0;
    std::vector<Touch> touches_;  // this step's touches
    std::vector<Touch> fresh_;    // those of pairs that started touching
    struct SweptTouch {
        int c0, c1;          // the swept body's collider, the one it passed through
        btVector3 point;
        btVector3 normalOn1; // from c1 toward c0
    };
    std::vector<SweptTouch> swept_;
    struct SweepHit {
        const btCollisionObject* o;
        int child;
        btVector3 point, normal;
    };
    std::vector<SweepHit> sweepHits_;  // one sweep's hits, kept to spare an allocation a sweep
    // What a kinematic sweep could find, by broadphase bounds, taken at the
    // first sweep of a followTransforms pass: bodies a plain kinematic body
    // may touch (dynamic or opted in), then the other solid objects.
    struct SweepTarget {
        btVector3 lo, hi;
        const btCollisionObject* o;
        const FilterInfo* f;
    };
    std::vector<SweepTarget> sweepTargets_;
    size_t sweepMovers_ = 0;  // sweepTargets_[0, sweepMovers_): dynamic or opted-in bodies
    bool sweepTargetsIn_ = false;
    bool sweepAllIn_ = false;  // and the rest after them
    std::vector<int> hooks_;
    std::vector<int> slotScratch_;  // the frame's interpolated bodies, kept to spare an allocation a frame
    // A step's contact events and a dispatch's components, kept between steps.
    Events eventScratch_;
    std::vector<Handle> handleScratch_;
};

}  // namespace engine::detail
