/*
 * Does the component's side of enabling, routines and calls by name: each request is checked here
 * against the component's state or its reflected type, then mostly handed to the internals of the
 * owning engine. Delayed calls given by member pointer are turned into the reflected name, so both
 * forms share one set of pending calls. The engine is reached through owner_, so attachTo has to
 * come first.
 */
#include "engine/core/Component.h"

#include "engine/core/Contract.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineInternals.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

Component::~Component() = default;

void Component::attachTo(SceneObject* o) {
    owner_ = o;
    bind(o->engine().handles());
}

std::string Component::path() const { return owner_ ? owner_->path() : std::string("<detached>"); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On an inactive or detached component only the flag changes, and the internals are not told.
    if (!owner_ || !owner_->activeInHierarchy()) return;
    auto& in = engine().internals();
    if (on) in.enableComponent(this);
    else in.disableComponent(this);
}

Coroutine Component::StartCoroutine(Routine r) {
    if (!owner_ || !owner_->activeInHierarchy() || pendingDestroy_) {
        Log::warningf("{}: coroutine not started: the object is inactive", path());
        return {};
    }
    return engine().internals().start(this, std::move(r));
}

void Component::StopCoroutine(Coroutine c) {
    if (c) engine().internals().stop(c.id);
}

void Component::StopAllCoroutines() { engine().internals().stopAll(this); }

void Component::Invoke(std::string_view method, float delay) {
    if (!type_->findMethod(method)) {
        Log::warningf("{}: Invoke: {} has no method \"{}\"", path(), type_->name, method);
        return;
    }
    // A rate of 0 marks a single call; repeating ones need a rate above 0.
    engine().internals().addInvoke(this, std::string(method), delay, 0);
}

const MethodInfo* Component::reflectedMethod(const MethodKey& key, const char* call) const {
    const MethodInfo* m = type_->findMethod(key);
    KB_CONTRACT(m, "{}: {}: the method given is not declared in reflect() of {} or its bases", path(), call, type_->name);
    return m;
}

void Component::invokeKeyed(const MethodKey& key, float delay, bool repeat, float rate) {
    const MethodInfo* m = reflectedMethod(key, repeat ? "InvokeRepeating" : "Invoke");
    // The rate is tested only for repeating calls, as a single call passes 0 on purpose. A failed
    // contract that returns ends here with nothing scheduled.
    if (!m || (repeat && !KB_CONTRACT(rate > 0, "{}: InvokeRepeating {}: the rate {} is not above 0", path(), m->name, rate)))
        return;
    engine().internals().addInvoke(this, m->name, delay, rate);
}

void Component::CancelInvoke() { engine().internals().cancelInvokes(this, {}, true); }
void Component::CancelInvoke(std::string_view method) { engine().internals().cancelInvokes(this, method, false); }
bool Component::IsInvoking(std::string_view method) const {
    return engine().internals().isInvoking(this, method);
}

bool Component::SendMessage(std::string_view method, const Arg& arg) {
    // Goes from the exact type up through its bases, so a derived method hides a base one of the
    // same name. The pointer is converted for the type that declares the method.
    for (const TypeInfo* t = type_; t; t = t->base) {
        for (auto& m : t->methods) {
            if (m.name == method) {
                m.call(t->fromComponent(this), arg);
                return true;
            }
        }
    }
    Log::warningf("{}: {} has no method \"{}\"", path(), type_->name, method);
    return false;
}

}  // namespace engine
