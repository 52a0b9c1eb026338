#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace engine {

class Engine;
class SceneObject;
class Transform;
struct Collision;  // engine/physics
class Collider;    // engine/physics

// Behaviour attached to a scene object. The engine calls the virtual steps
// in the order docs/ARCHITECTURE.md gives ("Frame phases and lifecycle");
// components run in creation order.
class Component : public Object {
public:
    ~Component() override;

    SceneObject& gameObject() const { return *owner_; }
    // The engine of its object: how a component reaches clocks, services
    // and the scheduler.
    Engine& engine() const;
    Transform& transform() const;
    const std::string& name() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object active in the hierarchy, not destroyed.
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Routines stop when this component is disabled, its object deactivated
    // or destroyed. The routine runs at once up to its first wait.
    Coroutine StartCoroutine(Routine r);
    void StopCoroutine(Coroutine c);
    void StopAllCoroutines();

    // Delayed calls: a method declared in reflect() runs after `delay`
    // seconds of game time (0: next frame), whether the object is active or
    // not; destroying the component or cancelling drops the call. C++ names
    // the method by member pointer (`Invoke(&GameManager::StartNextLevel,
    // 1.5f)`); a method reflect() does not declare is a broken contract.
    template <class C, class R>
    void Invoke(R (C::*method)(), float delay) {
        invokeKeyed(MethodKey::of(method), delay, false, 0);
    }
    // The first call after `delay`, then one every `rate` seconds (> 0).
    template <class C, class R>
    void InvokeRepeating(R (C::*method)(), float delay, float rate) {
        invokeKeyed(MethodKey::of(method), delay, true, rate);
    }
    template <class C, class R>
    void CancelInvoke(R (C::*method)()) {
        if (const MethodInfo* m = reflectedMethod(MethodKey::of(method), "CancelInvoke")) CancelInvoke(m->name);
    }
    template <class C, class R>
    bool IsInvoking(R (C::*method)()) const {
        const MethodInfo* m = reflectedMethod(MethodKey::of(method), "IsInvoking");
        return m && IsInvoking(m->name);
    }
    // The same by name, for names that come from content. Unknown names log
    // a warning and run nothing.
    void Invoke(std::string_view method, float delay);
    void CancelInvoke();                       // all pending calls of this component
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;
    // Calls a method by name at once; false (and a warning) when unknown.
    bool SendMessage(std::string_view method, const Arg& arg = {});

    // Lookups on the own object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Path of the owning object, for messages ("Level3/Enemy (2)").
    std::string path() const;

    bool started() const { return started_; }

private:
    // Puts a new component on o and gives it a slot of o's engine.
    void attachTo(SceneObject* o);
    void invokeKeyed(const MethodKey& key, float delay, bool repeat, float rate);
    const MethodInfo* reflectedMethod(const MethodKey& key, const char* call) const;

    friend class Engine;
    friend struct ContentBuild;
    friend class SceneObject;
    SceneObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    uint32_t order_ = 0;          // position in the engine's component list
    uint32_t stepSlot_[3] = {0, 0, 0};  // positions in the FixedUpdate/Update/LateUpdate lists
    uint32_t typeSlot_ = 0;       // position in the engine's list of its exact type
    uint32_t routineCount_ = 0;   // live routines: lets teardown skip the routine table
    uint32_t invokeCount_ = 0;    // pending delayed calls: lets teardown skip the invoke table
};

}  // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
// Inline: scripts and systems ask these many times a frame.
inline Engine& Component::engine() const { return owner_->engine(); }
inline Transform& Component::transform() const { return owner_->transform(); }
inline const std::string& Component::name() const { return owner_->name(); }
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !pendingDestroy_;
}
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}
}  // namespace engine
