#pragma once
// Private state of the Engine: object storage and the scheduler.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FramePool.h"

namespace engine {

namespace detail {
// The engine whose frame runs, else the last one made (Engine::current()).
extern Engine* g_current;
}  // namespace detail

struct Engine::Internals {
    Engine& engine;
    explicit Internals(Engine& e) : engine(e) {}

    // --- objects ---
    std::vector<std::unique_ptr<SceneObject>> objects;  // every object, templates included
    std::vector<Component*> components;                 // live (non-template) components, creation order
    std::vector<Component*> stepLists[int(ComponentStep::Count)];  // those overriding each step
    // Live components by exact type, each list in creation order (holes of
    // removed ones until compaction): type lookups visit only the lists of
    // the types asked for, not every component.
    std::unordered_map<const TypeInfo*, std::unique_ptr<std::vector<Component*>>> byType;
    // For a type asked for: the lists of the exact types derived from it
    // (itself included); forgotten whenever a new exact type gets its list.
    mutable std::unordered_map<const TypeInfo*, std::vector<const std::vector<Component*>*>> derivedLists;
    const std::vector<const std::vector<Component*>*>& listsOf(const TypeInfo& t) const;
    // Some live component is of type t (or one derived from it), pending destroys included.
    bool hasLive(const TypeInfo& t) const;
    std::vector<Handle> pendingStart;
    std::vector<Handle> pendingDestroy;
    std::map<std::string, SceneObject*> templates;      // prototypes by name
    std::map<std::string, std::string> resourceIndex;   // template name -> file
    bool resourceIndexBuilt = false;
    // The file of a template by name (the index is built on first use); null when none.
    const std::string* templateFile(const std::string& name);
    void adoptHandles(SceneObject& old, SceneObject& fresh);
    std::string pendingScene;
    bool hasPendingScene = false;
    bool compactComponents = false;
    uint64_t structureEpoch = 0;  // Engine::structureEpoch
    int updating = 0;  // compaction waits while a component sweep runs

    SceneObject* newObject(const std::string& name, bool isTemplate);
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    // Activation: walks the subtree, calling Awake/OnEnable or OnDisable.
    void refreshActive(SceneObject* o);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void destroyNow(SceneObject* o);
    void destroyComponentNow(Component* c);
    void freeObject(SceneObject* o);
    void attach(SceneObject* o, Transform* parent, Scene* scene);
    void detachFromScene(SceneObject* o);
    SceneObject* instantiate(const SceneObject& original, Transform* parent, const Vec3* pos, const Quat* rot);
    static bool findable(const Component* c, const TypeInfo& t, bool includeInactive);
    // Copies a tree; the copy is inactive in the hierarchy until attached.
    SceneObject* cloneTree(const SceneObject& src, bool asTemplate);

    // --- scheduler ---
    struct RoutineRec {
        Routine::Handle h;
        Component* owner = nullptr;
        uint32_t token = 0;
        long frameFiled = 0;
        bool running = false;
        bool dead = false;
    };
    struct Timed {
        double due;
        uint64_t seq;
        uint64_t id;  // routine id, invoke id or timer id
        uint32_t token;
        long minFrame;
        uint8_t kind;  // 0 routine, 1 invoke, 2 timer
        bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct InvokeRec {
        Handle component;
        std::string method;
        double rate = 0;  // > 0: repeats every rate seconds until cancelled
    };
    using Heap = std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>>;

    uint64_t nextId = 1, seq = 1;
    // Its nodes come from FramePool, like the routines' frames.
    using RoutineTable = std::unordered_map<uint64_t, RoutineRec, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                            FramePool::Allocator<std::pair<const uint64_t, RoutineRec>>>;
    RoutineTable routines;
    std::map<uint64_t, InvokeRec> invokes;
    std::map<uint64_t, std::function<void()>> timers;
    Heap gameQueue, realQueue;
    std::vector<std::pair<uint64_t, uint32_t>> nextFrame, fixedWaiters, untilWaiters;

    Coroutine start(Component* owner, Routine r);
    void stop(uint64_t id);
    void stopAll(Component* owner);
    void resume(uint64_t id);
    void file(uint64_t id);
    void killRoutine(RoutineTable::iterator it);
    void runDue();
    void runFixedWaiters();
    void runQueue(Heap& q, double now);
    uint64_t addInvoke(Component* c, std::string method, double delay, double rate);
    void runInvoke(const Timed& t, Heap& q);
    void cancelInvokes(Component* c, std::string_view method, bool all);
    bool isInvoking(const Component* c, std::string_view method) const;

    // --- hooks ---
    struct Hook {
        int id;
        int order;
        std::function<void()> fn;
    };
    // Copied on change, never edited in place: a running phase keeps its list.
    std::shared_ptr<const std::vector<Hook>> hooks[int(Phase::Count)];
    int nextHook = 1;
};

}  // namespace engine
